#pragma once
// Where the program points its users and asks for updates. The addresses are
// placeholders on example.org until the project has its own; an empty update
// endpoint makes no request at all.

namespace links {

// A plain text file: line 1 the newest version ("3.05"), then a notice.
inline constexpr const char* UpdateEndpoint = "https://example.org/corvane/version.txt";
// Overrides UpdateEndpoint when set (an empty value switches the check off).
inline constexpr const char* UpdateEndpointVariable = "CORVANE_UPDATE_URL";

inline constexpr const char* ContactEmail = "corvane@example.org";

// The two download places of the Info/Update window, with their captions.
inline constexpr const char* DownloadCaption1 = "Release page";
inline constexpr const char* DownloadUrl1 = "https://example.org/corvane/releases/";
inline constexpr const char* DownloadCaption2 = "Mirror";
inline constexpr const char* DownloadUrl2 = "https://mirror.example.org/corvane/";

inline constexpr const char* DonationUrl = "https://example.org/corvane/donate";

} // namespace links
