# The reader window as a learner meets it: the real program driven through WebKitWebDriver, each
# case in a session bus and an Xvfb of its own.
foreach(case new-learner open-while-running damaged-package keyboard-only answer-and-close paged-reading review-and-progress
             two-programs-one-profile newer-schema backup-written backup-other-profile backup-existing-file
             kept-across-restart
             code-chapter add-book-by-dialog series-and-print-edition hostile-print-edition languages review-copy figure-answers)
  add_test(NAME ReaderWindow.${case}
           COMMAND dbus-run-session -- ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/reader_e2e.py ${case}
                   --program $<TARGET_FILE:fennwold>)
  set_tests_properties(ReaderWindow.${case} PROPERTIES TIMEOUT 240 ENVIRONMENT "NO_AT_BRIDGE=1")
endforeach()
# Nineteen launches: two languages through every screen and banner, and child books in three; seven books compiled and packed.
set_tests_properties(ReaderWindow.languages PROPERTIES TIMEOUT 1500)
# Two launches, each waiting past the minute between backup writes.
set_tests_properties(ReaderWindow.backup-existing-file PROPERTIES TIMEOUT 420)

# The start-up benchmark's bare anchor (scripts/bench-startup.py).
pkg_check_modules(BARE_WINDOW REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
add_executable(bare_webkit_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_webkit_window PRIVATE PkgConfig::BARE_WINDOW)

# The reader's own page coming back after its web process went away, watched from inside the
# program (WebKitWebDriver ends its session when the page's process dies).
add_executable(reader_page_back_tests ${CMAKE_CURRENT_LIST_DIR}/page_back_tests.cpp)
target_link_libraries(reader_page_back_tests PRIVATE GTest::gtest_main fenn_program fenn_embedded_assets fenn_testing)
target_compile_definitions(reader_page_back_tests PRIVATE
                           FENN_SAMPLE_BOOK="${PROJECT_BINARY_DIR}/app/resources/starter-shelf/first-steps.fenn")
add_dependencies(reader_page_back_tests fenn_starter_shelf)
foreach(case PageBack.AfterTheProgramTerminatesItsProcessTheChapterIsShownAgain
             PageBack.AfterItsProcessIsKilledTheChapterIsShownAgain)
  add_test(NAME ReaderWindow.${case} COMMAND reader_page_back_tests --gtest_filter=${case})
  set_tests_properties(ReaderWindow.${case} PROPERTIES TIMEOUT 240 ENVIRONMENT "NO_AT_BRIDGE=1")
endforeach()

# The sample book's explores walked in the real window (explore_e2e.py, a case file of its own).
foreach(case explore-plot-walk explore-line-walk explore-draws-walk cell-chart-walk python-explore-walk)
  add_test(NAME ReaderWindow.${case}
           COMMAND dbus-run-session -- ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/explore_e2e.py ${case}
                   --program $<TARGET_FILE:fennwold>)
  set_tests_properties(ReaderWindow.${case} PROPERTIES TIMEOUT 300 ENVIRONMENT "NO_AT_BRIDGE=1")
endforeach()
# Python starts twice in the race's walk (the second launch from the kept image): room for a loaded machine.
set_tests_properties(ReaderWindow.python-explore-walk PROPERTIES TIMEOUT 900)
# The print trial's own bound is two minutes; room for a loaded machine beside it.
set_tests_properties(ReaderWindow.hostile-print-edition PROPERTIES TIMEOUT 480)

# Pictures saved through the save dialog and drawn again by librsvg (figure_save_e2e.py).
foreach(case figure-save-walk drawing-save-walk)
  add_test(NAME ReaderWindow.${case}
           COMMAND dbus-run-session -- ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/figure_save_e2e.py ${case}
                   --program $<TARGET_FILE:fennwold>)
  set_tests_properties(ReaderWindow.${case} PROPERTIES TIMEOUT 300 ENVIRONMENT "NO_AT_BRIDGE=1")
endforeach()

# The sample book's figures walked in the real window (figures_e2e.py).
foreach(case graph-walk row-plot-walk)
  add_test(NAME ReaderWindow.${case}
           COMMAND dbus-run-session -- ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/figures_e2e.py ${case}
                   --program $<TARGET_FILE:fennwold>)
  set_tests_properties(ReaderWindow.${case} PROPERTIES TIMEOUT 300 ENVIRONMENT "NO_AT_BRIDGE=1")
endforeach()
