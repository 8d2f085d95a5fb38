// Fuzz entry for what outside parties hand the SDK's pages. Byte 0 picks the
// kind, the rest is the input: 0, the data of a game-record answer; 1, the
// data of a box-download answer; 2, a web page's alert text; 3, its
// confirmation text; any other value, the document's title. Nothing crashes;
// a download address is opened only when it is a web address, and a title is
// shown unchanged.
#include "Platform/Foundation/Value.h"
#include "SDK/Velora/Core/VLModels.h"
#include "SDK/Velora/Core/VLRouteHelper.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/UI/VLWebView.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
[[noreturn]] void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "sdk_pages: %s: %s\n", what, text.c_str());
    std::abort();
}
} // namespace

int VeloraPagesFuzzOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0]) {
    case 0:
    case 1: {
        platform::Value value = platform::Value::parse(rest, nullptr, false);
        if (value.is_discarded())
            return 0;
        if (data[0] == 0) {
            VeloraSDK::gameBaseInfoFromAnswerData(value);
        } else if (auto url = VLRouteHelper::downloadAddressFromAnswerData(value)) {
            std::string head = url->substr(0, 8);
            for (char& c : head)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (head.rfind("http://", 0) != 0 && head != "https://")
                Fail("a non-web download address would open", *url);
        }
        return 0;
    }
    default:
        break;
    }
    auto page = VLBackWebView::initWithURL("https://sdk.example.test/sdk/v1/page");
    platform::UIWebView& content = page->webView().webView();
    if (data[0] == 2) {
        bool done = false;
        content.injectAlertPanel(rest, [&] { done = true; });
        if (!done)
            Fail("an alert panel without a window stayed open", rest);
    } else if (data[0] == 3) {
        bool answered = false;
        content.injectConfirmPanel(rest, [&](bool) { answered = true; });
        if (!answered)
            Fail("a confirmation without a window got no answer", rest);
    } else {
        content.injectTitle(rest);
        if (page->titleLabel().text != rest)
            Fail("the document's title was not shown unchanged", rest);
    }
    return 0;
}
