// BrowserSiteTest.cpp: the site a browser's record belongs to, the same whichever table it
// comes from; a host that only looks like another one is not it.
#include <gtest/gtest.h>

#include <string>

#include "TraceAtoms/BrowserSite.h"

namespace {

TEST(BrowserSite, OfAddressesCookieHostsAndEntries) {
    const struct {
        const wchar_t* url;
        const wchar_t* site;
    } urls[] = {
        {L"https://www.example.org/a?b#c", L"www.example.org"},
        {L"HTTP://News.Example.COM:8080/x", L"news.example.com"},
        {L"http://user:pw@host.example.:81", L"host.example"},
        {L"https://online.mybank.com.evil.example/", L"online.mybank.com.evil.example"},
        {L"http://[::1]:60325/page", L"[::1]"},
        {L"http://localhost:60325/search?q=a+b", L"localhost"},
        {L"https://x.example@victim.example/", L"victim.example"},
        {L"file:///C:/Users/Public/notes.txt", L"file:"},
        {L"about:blank", L"about:"},
        {L"no address at all", L""},
        {L"://missing.example", L""},
    };
    for (const auto& url : urls) EXPECT_EQ(WyBrowserSite::OfUrl(url.url), url.site) << url.url;

    const struct {
        const wchar_t* host;
        const wchar_t* site;
    } cookies[] = {
        {L".example.org", L"example.org"}, {L"example.org", L"example.org"},
        {L"WWW.Example.org", L"www.example.org"}, {L"..x.example", L"x.example"},
    };
    for (const auto& cookie : cookies)
        EXPECT_EQ(WyBrowserSite::OfCookieHost(cookie.host), cookie.site) << cookie.host;

    EXPECT_EQ(WyBrowserSite::Entry(L"https", L"www.example.org"), L"https://www.example.org");
    EXPECT_EQ(WyBrowserSite::Entry(L"file", L"file:"), L"file:");
}

}  // namespace
