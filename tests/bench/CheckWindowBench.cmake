# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the window benchmark with one repetition and checks its standard output: name=value
# lines only, every expected name present.
set(names persons encrypted runs floor_s open_s open_ratio peak_mb click_last_ms add_ms
    delete_ms paste_ms growth_10_pastes_mb)
foreach(mode "" "--encrypted")
    execute_process(COMMAND ${BENCH} 200 --runs 1 ${mode}
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "bench ${mode} ended with ${result}:\n${errors}")
    endif()
    string(REGEX REPLACE "\n$" "" trimmed "${output}")
    string(REPLACE "\n" ";" lines "${trimmed}")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[a-z_0-9]+=-?[0-9.]+$")
            message(FATAL_ERROR "bench ${mode}: not a name=value line: '${line}'")
        endif()
    endforeach()
    foreach(name IN LISTS names)
        if(NOT output MATCHES "(^|\n)${name}=")
            message(FATAL_ERROR "bench ${mode}: no ${name} in:\n${output}")
        endif()
    endforeach()
endforeach()
