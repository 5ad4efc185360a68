# test_launcher: the launcher's shell (records, config.ini, model, profiles, content
# identification, launch gate, captures, save import, password record, patching).
qd2_add_test_dir(launcher qd2_launcher_shell)
