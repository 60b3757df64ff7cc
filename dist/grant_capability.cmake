# Runs at install time, after the programs are installed (and stripped): grants each program of
# VELK_CAPABILITY_PROGRAMS the right to bind ports below 1024, on the file just installed, wherever
# --prefix and DESTDIR put it. Set before it runs: VELK_SETCAP, VELK_CAPABILITY_PROGRAMS,
# VELK_BINDIR (relative to the prefix, or absolute).
if(IS_ABSOLUTE "${VELK_BINDIR}")
    set(velk_bindir "${VELK_BINDIR}")
else()
    set(velk_bindir "${CMAKE_INSTALL_PREFIX}/${VELK_BINDIR}")
endif()
foreach(velk_program IN LISTS VELK_CAPABILITY_PROGRAMS)
    set(velk_file "$ENV{DESTDIR}${velk_bindir}/${velk_program}")
    if(NOT EXISTS "${velk_file}")
        message(FATAL_ERROR "Cannot grant cap_net_bind_service to ${velk_file}: it was not installed")
    endif()
    message(STATUS "Granting cap_net_bind_service: ${velk_file}")
    execute_process(COMMAND "${VELK_SETCAP}" cap_net_bind_service=+ep "${velk_file}"
        RESULT_VARIABLE velk_result OUTPUT_VARIABLE velk_output ERROR_VARIABLE velk_output)
    if(NOT velk_result EQUAL 0)
        string(STRIP "${velk_output}" velk_output)
        execute_process(COMMAND id -u OUTPUT_VARIABLE velk_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(velk_uid STREQUAL "0")
            set(velk_hint "")
        else()
            set(velk_hint " Granting a capability needs root: run the install with sudo.")
        endif()
        message(FATAL_ERROR "setcap could not grant cap_net_bind_service to ${velk_file}: "
            "${velk_output} (${VELK_SETCAP} ended with ${velk_result}).${velk_hint}")
    endif()
endforeach()
