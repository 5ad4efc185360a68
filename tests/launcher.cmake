# test_launcher: the launcher's shell (records, config.ini, model, profiles, content
# identification, model initialisation, BIOS and disc set-up, set-up jobs, launch
# gate, captures, save import, password record, patching, window metrics, themes,
# textures, pads, desktop pickers with fake picker scripts, pick routing) and its
# views (toolkit, fonts, backdrop, built-in file browser, cover-art gallery, the
# first-run set-up window with its progress, BIOS and disc-locator views; shader
# presets and row, system, input, solar and hotkeys panels; the
# gallery's uploads under Xvfb), the entry's hand-back, the commit job and the
# window path under Xvfb; the flag sheet and moderation list; under Xvfb with Mesa
# the launcher window's GL 3.3 core context, texture uploads and frees, the
# backend's pictures and font rebuilds, clicks at a forced scale; tooltips,
# text links and the installed fonts' coverage.
qd2_add_test_dir(launcher qd2_launcher_shell qd2_launcher_views qd2_launcher_app)
# The label-fit check (test_label_fit.cpp) sees every button the views draw:
# their calls of ImGui::Button and ImGui::SmallButton go through its wrappers.
# The same check's reach test sees every item the widgets add (ImGui::ItemAdd).
target_link_options(test_launcher PRIVATE "LINKER:--wrap=_ZN5ImGui6ButtonEPKcRK6ImVec2"
                    "LINKER:--wrap=_ZN5ImGui11SmallButtonEPKc" "LINKER:--wrap=_ZN5ImGui7ItemAddERK6ImRectjPS1_i")
# The window-path tests run the runner's test program under a private Xvfb.
add_dependencies(test_launcher qd2-test)
target_compile_definitions(test_launcher PRIVATE QD2_TEST_EXE="$<TARGET_FILE:qd2-test>")
# qd2-launcher-test: the launcher's window path with a named test
# configuration (this game's, netplay, a disc console with fake set-up
# services, every capability), run by the window-path tests.
add_executable(qd2-launcher-test ${CMAKE_CURRENT_SOURCE_DIR}/launcher_program/launcher_test_main.cpp)
target_link_libraries(qd2-launcher-test PRIVATE qd2_launcher_app)
target_include_directories(qd2-launcher-test PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(test_launcher qd2-launcher-test)
target_compile_definitions(test_launcher PRIVATE QD2_LAUNCHER_TEST_EXE="$<TARGET_FILE:qd2-launcher-test>")
# test_launcher_game: the launcher's views over this game's real mod provider
# (the runner's provider wrapped by the game layer's).
qd2_add_test_dir(launcher_game qd2_runner_lib qd2_launcher_app)
