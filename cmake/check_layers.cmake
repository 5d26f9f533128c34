# Checks every #include "folder/..." in the layered folders against the layer graph the
# build writes (layers.txt: one "folder: used folders" line per folder, lowest first,
# and a "program: files" line for the entry files that may use everything).
#
#   cmake -DGRAPH=<layers.txt> -DROOT=<source tree> -P check_layers.cmake
#
# A folder may include itself and every folder it uses, directly or through the folders
# those use. A cycle in the graph, a use of a folder the graph does not know or an
# include outside what a folder may use is reported, one line each, and fails.

cmake_minimum_required(VERSION 3.25)

if(NOT GRAPH OR NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DGRAPH=<layers.txt> -DROOT=<source tree> -P check_layers.cmake")
endif()

set(problems 0)
function(report text)
  message(NOTICE "[layers] ${text}")
  math(EXPR count "${problems} + 1")
  set(problems ${count} PARENT_SCOPE)
endfunction()

# ---- The graph ----
file(STRINGS ${GRAPH} graph_lines)
set(layers)
set(program_files)
foreach(line IN LISTS graph_lines)
  if(NOT line MATCHES "^([A-Za-z0-9_]+):(.*)$")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" rest)
  separate_arguments(rest UNIX_COMMAND "${rest}")
  if(name STREQUAL "program")
    set(program_files ${rest})
  else()
    list(APPEND layers ${name})
    set(uses_${name} ${rest})
  endif()
endforeach()

foreach(layer IN LISTS layers)
  foreach(used IN LISTS uses_${layer})
    if(NOT used IN_LIST layers)
      report("${layer} uses ${used}, which is no folder of the graph")
      list(REMOVE_ITEM uses_${layer} ${used})
    endif()
  endforeach()
endforeach()

# What each folder may use: everything reachable from its uses. Walking the graph from
# a folder and meeting the folder again is a cycle.
foreach(layer IN LISTS layers)
  set(reach)
  set(queue ${uses_${layer}})
  while(queue)
    list(POP_FRONT queue next)
    if(next IN_LIST reach)
      continue()
    endif()
    list(APPEND reach ${next})
    list(APPEND queue ${uses_${next}})
  endwhile()
  if(layer IN_LIST reach)
    report("${layer} reaches itself through its uses (${uses_${layer}}): the graph has a cycle")
  endif()
  set(allowed_${layer} ${layer} ${reach})
endforeach()

# ---- The includes ----
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    if(file IN_LIST program_files)
      continue()
    endif()
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\"")
    foreach(include IN LISTS includes)
      if(NOT include MATCHES "\"(([A-Za-z0-9_]+)/[^\"]*)\"")
        continue()
      endif()
      set(path ${CMAKE_MATCH_1})
      set(target ${CMAKE_MATCH_2})
      if(NOT target IN_LIST layers OR target IN_LIST allowed_${layer})
        continue()
      endif()
      # The line number, for an editor to jump to.
      file(READ ${ROOT}/${file} text)
      string(FIND "${text}" "${include}" at)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks line)
      math(EXPR line "${line} + 1")
      list(JOIN allowed_${layer} " " may)
      report("${file}:${line}: includes \"${path}\", but ${layer}/ may use only: ${may}")
    endforeach()
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "[layers] ${problems} problem(s) against the layer graph ${GRAPH}")
endif()
