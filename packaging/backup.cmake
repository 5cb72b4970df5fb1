# The nightly backup as a systemd user timer for the operator's account.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/varmet-backup.service ${CMAKE_CURRENT_LIST_DIR}/varmet-backup.timer
        DESTINATION lib/systemd/user)
