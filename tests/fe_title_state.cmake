# The title menu's save state at its boundary site, through the game record,
# its hook and the slot file (one boot per process: a program of its own).
qd2_add_test_dir(fe_title_state qd2_game qd2_runtime ZLIB::ZLIB)
