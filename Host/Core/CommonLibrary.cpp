// CommonLibrary.cpp: loading WyCommon.dll from the host's own folder (see CommonLibrary.h).
#include "CommonLibrary.h"

#include "HostPaths.h"

CCommonLibrary::CCommonLibrary()
    : m_module(LoadLibraryExW((WyHostPaths::ExeFolder() + L"\\WyCommon.dll").c_str(), nullptr,
                              LOAD_WITH_ALTERED_SEARCH_PATH)) {}
