# The reader window as a learner meets it: the real program driven through WebKitWebDriver, each
# case in a session bus and an Xvfb of its own.
foreach(case new-learner open-while-running damaged-package keyboard-only answer-and-close paged-reading review-and-progress
             two-programs-one-profile newer-schema backup-written backup-other-profile backup-existing-file
             kept-across-restart
             code-chapter add-book-by-dialog series-and-print-edition)
  add_test(NAME ReaderWindow.${case}
           COMMAND dbus-run-session -- ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/reader_e2e.py ${case}
                   --program $<TARGET_FILE:fennwold>)
  set_tests_properties(ReaderWindow.${case} PROPERTIES TIMEOUT 240 ENVIRONMENT "NO_AT_BRIDGE=1")
endforeach()
# Two launches, each waiting past the minute between backup writes.
set_tests_properties(ReaderWindow.backup-existing-file PROPERTIES TIMEOUT 420)

# The start-up benchmark's bare anchor (scripts/bench-startup.py).
pkg_check_modules(BARE_WINDOW REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
add_executable(bare_webkit_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_webkit_window PRIVATE PkgConfig::BARE_WINDOW)
