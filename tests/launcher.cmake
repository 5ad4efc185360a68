# test_launcher: the launcher's shell (records, config.ini, model, profiles, content
# identification, model initialisation, BIOS and disc set-up, set-up jobs, launch
# gate, captures, save import, password record, patching, window metrics, themes,
# textures, pads) and its views (toolkit, fonts, backdrop).
qd2_add_test_dir(launcher qd2_launcher_shell qd2_launcher_views)
