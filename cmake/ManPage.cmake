# Writes the manual page of the command line from its own --help, so that the two never disagree:
#   cmake -DPROGRAM=path/to/cvsqlbuilder -DOUTPUT=cvsqlbuilder.1 -P ManPage.cmake
# The main help becomes the description; each command's help follows in a section of its own.

function(troff_text text out)
    # Backslashes first, then lines that start with a dot or a quote, which troff takes as requests.
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(program_help out)
    execute_process(COMMAND "${PROGRAM}" ${ARGN} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${status})")
    endif()
    set(${out} "${help}" PARENT_SCOPE)
endfunction()

program_help(main_help)
execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)

# The commands are the first words of the lines of the "Subcommands:" part of the help.
set(commands)
set(in_commands FALSE)
string(REPLACE "\n" ";" lines "${main_help}")
foreach(line IN LISTS lines)
    if(line MATCHES "^Subcommands:")
        set(in_commands TRUE)
    elseif(in_commands AND line MATCHES "^  ([a-z][a-z-]*)")
        list(APPEND commands "${CMAKE_MATCH_1}")
    elseif(in_commands AND NOT line MATCHES "^ ")
        set(in_commands FALSE)
    endif()
endforeach()

troff_text("${main_help}" main_text)
set(page ".TH CVSQLBUILDER 1 \"\" \"${version}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\ncvsqlbuilder \\- move a Corvana data set into one SQL database\n")
string(APPEND page ".SH SYNOPSIS\n.B cvsqlbuilder\n.I COMMAND\n[\\fIOPTIONS\\fR]\n")
string(APPEND page ".SH DESCRIPTION\n.nf\n${main_text}.fi\n")
foreach(command IN LISTS commands)
    program_help(command_help ${command})
    troff_text("${command_help}" command_text)
    string(APPEND page ".SH COMMAND ${command}\n.nf\n${command_text}.fi\n")
endforeach()
string(APPEND page ".SH SEE ALSO\nThe window program \\fBcvsqlbuilder-gui\\fR; the documents in /usr/share/doc/cvsqlbuilder.\n")
file(WRITE "${OUTPUT}" "${page}")
