# test_launcher: the launcher's shell (records, config.ini, model, profiles).
qd2_add_test_dir(launcher qd2_launcher_shell)
