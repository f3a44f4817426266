#pragma once

#include <QString>

// Addresses of the maker. Each is kept in exactly one place.
namespace ZMakerInfo {

// The organisation domain the application object carries.
inline constexpr const char kOrganizationDomain[] = "zarvolin.example";

// Base address (scheme and host) of the maker's download server. The setting
// kDownloadServerKey overrides it, so the program can be pointed at a mirror.
inline constexpr const char kDownloadServerBaseUrl[] = "http://download.zarvolin.example";
inline constexpr const char kDownloadServerKey[] = "DownloadServer/BaseUrl";

// The maker's web page of this tool, opened by "Get Update".
inline constexpr const char kToolWebPage[] = "http://www.zarvolin.example/kestrowyn";

// The maker's web page with example protocol descriptions, offered when the
// customized-protocol folder is empty.
inline constexpr const char kProtocolExamplesPage[] = "http://www.zarvolin.example/kestrowyn/protocol-examples";

} // namespace ZMakerInfo
