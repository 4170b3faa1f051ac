# Run by ctest as a script on the build machine: the walls between the parts of the product.
# Each row compiles a one-line source that includes one header, with the include path of one
# target: a header of a part the target may not use must not be found, while its own headers and
# those it may use must compile. Then two rules of the include lines themselves.
#   -DCXX=<compiler> -DFLAGS_DIR=<folder of <target>.rsp> -DWORK_DIR=<scratch folder>
#   -DSOURCE_DIR=<project>
cmake_policy(VERSION 3.20)

# target | header | found or walled
set(rows
  # The host: its own headers, base/, the public header and the suite's interface headers (it
  # calls WyCommon.dll itself to restore a registry clean), and of the build machine's headers
  # only the JSON library's folder; nothing of the engine or of the suite's implementation.
  "WyTraceHost|HostJson.h|found"
  "WyTraceHost|nlohmann/json.hpp|found"
  "WyTraceHost|linux/limits.h|walled"
  "WyTraceHost|WyCommonApi.h|found"
  "WyTraceHost|UniqueHandle.h|found"
  "WyTraceHost|CritSecLock.h|found"
  "WyTraceHost|WyTraceClear.h|found"
  "WyTraceHost|WyTraceVocabulary.h|found"
  "WyTraceHost|TraceMgr/TraceItemMgr.h|walled"
  "WyTraceHost|TraceMgr/LastCleanTime.h|walled"
  "WyTraceHost|TraceAtoms/TraceAtomBase.h|walled"
  "WyTraceHost|Common/WyLog.h|walled"
  "WyTraceHost|Common/WyCommonlib/WyCommon.h|walled"
  "WyTraceHost|RegisterModule.h|walled"
  "WyTraceHost|Suite/WyCommon/RegisterModule.h|walled"
  "WyTraceHost|NamedMutex.h|walled"
  "WyTraceHost|MainWindow.h|walled"
  # The desktop host: its own headers, the host's and the version made by the build; nothing of
  # the engine or of the suite's implementation.
  "WyTraceClear|MainWindow.h|found"
  "WyTraceClear|TraceResults.h|found"
  "WyTraceClear|WyTraceVersion.h|found"
  "WyTraceClear|TraceMgr/TraceItemMgr.h|walled"
  "WyTraceClear|RegisterModule.h|walled"
  "WyTraceClear|Host/Desktop/MainWindow.h|walled"
  # The engine: its folders, base/, the public header, the suite's interface headers and the
  # JSON library's folder only.
  "WyTraceEngine|TraceMgr/TraceItemMgr.h|found"
  "WyTraceEngine|TraceAtoms/TraceAtomBase.h|found"
  "WyTraceEngine|Common/WyLog.h|found"
  "WyTraceEngine|IWyRegisterModule.h|found"
  "WyTraceEngine|WyCommonApi.h|found"
  "WyTraceEngine|UniqueHandle.h|found"
  "WyTraceEngine|WyTraceVocabulary.h|found"
  "WyTraceEngine|RegisterModule.h|walled"
  "WyTraceEngine|Suite/WyCommon/RegisterModule.h|walled"
  "WyTraceEngine|LogEx.h|walled"
  "WyTraceEngine|Suite/WyLogEx/LogEx.h|walled"
  "WyTraceEngine|NamedMutex.h|walled"
  "WyTraceEngine|Suite/Shared/NamedMutex.h|walled"
  "WyTraceEngine|HostJson.h|walled"
  "WyTraceEngine|Host/HostJson.h|walled"
  "WyTraceEngine|nlohmann/json.hpp|found"
  "WyTraceEngine|linux/limits.h|walled"
  # The suite's libraries (vq.dll among them): their own folder, the shared library, base/ and
  # Suite/include.
  "WyCommon|RegisterModule.h|found"
  "WyCommon|NamedMutex.h|found"
  "WyCommon|ComRefCount.h|found"
  "WyCommon|WyCommonApi.h|found"
  "WyCommon|TraceMgr/TraceItemMgr.h|walled"
  "WyCommon|Common/ProcessUtils.h|walled"
  "WyCommon|LogEx.h|walled"
  "WyCommon|HostJson.h|walled"
  "WyLogEx|LogEx.h|found"
  "WyLogEx|PathUtils.h|found"
  "WyLogEx|IWyLogEx.h|found"
  "WyLogEx|TraceAtoms/TraceAtomBase.h|walled"
  "WyLogEx|Common/LogExHolder.h|walled"
  "WyLogEx|RegisterModule.h|walled"
  "vq|ReportClient.h|found"
  "vq|NamedMutex.h|found"
  "vq|RegisterModule.h|walled"
  "vq|TraceMgr/TraceItemMgr.h|walled"
  "vq|Common/WyReportMgr.h|walled"
  "WySuiteShared|NamedMutex.h|found"
  "WySuiteShared|RegisterModule.h|walled"
  "WySuiteShared|LogEx.h|walled"
)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")
set(index 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 target)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  math(EXPR index "${index} + 1")
  set(probe "${WORK_DIR}/probe${index}.cpp")
  file(WRITE "${probe}" "#include \"${header}\"\n")
  execute_process(
    COMMAND "${CXX}" -std=c++17 -fsyntax-only "@${FLAGS_DIR}/${target}.rsp" "${probe}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  string(FIND "${errors}" "${header}: No such file or directory" notFound)
  if(expected STREQUAL "found" AND NOT status EQUAL 0)
    string(APPEND failures "${target} cannot compile ${header}:\n${errors}\n")
  elseif(expected STREQUAL "walled" AND (status EQUAL 0 OR notFound EQUAL -1))
    string(APPEND failures "${target} reaches ${header} (status ${status}):\n${errors}\n")
  endif()
endforeach()

# The atoms call the manager only through the callback interface beside them; of TraceMgr/ they
# include the last-clean values alone.
file(GLOB atomFiles "${SOURCE_DIR}/TraceAtoms/*.h" "${SOURCE_DIR}/TraceAtoms/*.cpp")
foreach(file IN LISTS atomFiles)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"TraceMgr/")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"TraceMgr/LastCleanTime\\.h\"")
      string(APPEND failures "${file}: ${line}\n")
    endif()
  endforeach()
endforeach()

# No include line climbs out of its folder, around the walls.
file(GLOB_RECURSE sources
  "${SOURCE_DIR}/base/*" "${SOURCE_DIR}/include/*" "${SOURCE_DIR}/TraceMgr/*"
  "${SOURCE_DIR}/TraceAtoms/*" "${SOURCE_DIR}/Common/*" "${SOURCE_DIR}/Suite/*"
  "${SOURCE_DIR}/Host/*" "${SOURCE_DIR}/tests/*" "${SOURCE_DIR}/bench/*")
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
list(APPEND sources "${SOURCE_DIR}/WyTraceClearDll.cpp")
foreach(file IN LISTS sources)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  foreach(line IN LISTS lines)
    string(APPEND failures "${file}: ${line}\n")
  endforeach()
endforeach()

# The tests mirror the sources: each folder of tests/ but the shared ones is named after a
# source folder, and no header of a test folder bears the name of a header of the source folder
# it mirrors ("TraceMgr/X.h" must find the engine's X.h, whichever of the two roots comes first).
set(shared support testlib buildtree)
file(GLOB testFolders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/tests" "${SOURCE_DIR}/tests/*")
foreach(folder IN LISTS testFolders)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/tests/${folder}" OR folder IN_LIST shared)
    continue()
  endif()
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    string(APPEND failures "tests/${folder} mirrors no source folder\n")
    continue()
  endif()
  file(GLOB_RECURSE testHeaders RELATIVE "${SOURCE_DIR}/tests" "${SOURCE_DIR}/tests/${folder}/*.h")
  foreach(header IN LISTS testHeaders)
    if(EXISTS "${SOURCE_DIR}/${header}")
      string(APPEND failures "tests/${header} shadows the source header ${header}\n")
    endif()
  endforeach()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "include walls broken:\n${failures}")
endif()
list(LENGTH rows count)
message(STATUS "${count} include probes and the include-line rules hold")
