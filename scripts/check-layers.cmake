# The layer check the build runs for each library, program and test (varnik_check_layers in
# CMakeLists.txt) whenever one of its files changes: every project include ("folder/Name.h") of
# the files must name a folder the owner may use; the build stops on the first owner that breaks
# the rule, with each offending line named. Quotes or angle brackets make no difference. Run as
#   cmake -DSOURCE_DIR=<tree> -DOWNER=<name> -DFILES=<paths> -DALLOWED=<folders>
#         [-DLOGIC=ON -DWINDOW_HEADERS=<paths>] [-DFOLLOW=<folder prefix>] -DSTAMP=<file>
#         -P check-layers.cmake
# Lists are separated by commas. FILES and WINDOW_HEADERS are paths below SOURCE_DIR; LOGIC
# files include no window header (the window sources' headers) and no Qt Widgets header. A
# header below FOLLOW that a file includes is read as well, under the same rule.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" FILES "${FILES}")
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
string(REPLACE "," ";" WINDOW_HEADERS "${WINDOW_HEADERS}")
list(JOIN ALLOWED ", " allowed_text)

set(errors "")
set(queue ${FILES})
set(seen "")
while(queue)
  list(POP_FRONT queue file)
  if(file IN_LIST seen)
    continue()
  endif()
  list(APPEND seen "${file}")
  file(READ "${SOURCE_DIR}/${file}" content)
  string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[\"<][^\">\n]+[\">]" includes "${content}")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^\n?[ \t]*#[ \t]*include[ \t]*" "" target "${line}")
    string(SUBSTRING "${target}" 1 -1 name)
    string(REGEX REPLACE "[\">]$" "" name "${name}")
    set(problem "")
    # A project include names a folder of the tree, in quotes or in angle brackets alike;
    # <sys/types.h> and <QtCore/QString> name none.
    set(project OFF)
    if(name MATCHES "^([^/]+)/")
      set(first "${CMAKE_MATCH_1}")
      if(target MATCHES "^\"" OR IS_DIRECTORY "${SOURCE_DIR}/${first}")
        set(project ON)
      endif()
    endif()
    if(project)
      get_filename_component(folder "${name}" DIRECTORY)
      if(NOT folder IN_LIST ALLOWED)
        set(problem "includes ${target} (${folder}: not one of them)")
      elseif(LOGIC AND name IN_LIST WINDOW_HEADERS)
        set(problem "includes the window header ${target} (logic never includes a window)")
      elseif(DEFINED FOLLOW AND name MATCHES "^${FOLLOW}" AND EXISTS "${SOURCE_DIR}/${name}")
        list(APPEND queue "${name}")
        if(NOT DEFINED via_${name})
          set(via_${name} " (included by ${file})")
        endif()
      endif()
    elseif(LOGIC AND target MATCHES "^<QtWidgets")
      set(problem "includes <${name}> (logic never includes Qt Widgets)")
    endif()
    if(problem)
      # The line number: the newlines before the include's first place in the file.
      string(STRIP "${line}" stripped)
      string(FIND "${content}" "${stripped}" at)
      string(SUBSTRING "${content}" 0 ${at} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks number)
      math(EXPR number "${number} + 1")
      string(APPEND errors "  ${file}:${number}: error: ${problem}${via_${file}}\n")
    endif()
  endforeach()
endwhile()

if(errors)
  message(FATAL_ERROR "An include against the layers (CMakeLists.txt, varnik_layer): ${OWNER} "
                      "may include ${allowed_text} only.\n${errors}")
endif()
file(TOUCH "${STAMP}")
