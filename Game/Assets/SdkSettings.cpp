#include "Game/Assets/SdkSettings.h"

#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/WebRequest.h"
#include "Game/Core/GameLog.h"
#include "Game/Util/CsvLine.h"

namespace game {
namespace {

// A signed 32-bit decimal integer with optional surrounding blanks and sign.
std::optional<int32_t> ParseDecimal(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digits = i;
    int64_t value = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
    {
        value = value * 10 + (text[i++] - '0');
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (i == digits)
        return std::nullopt;
    while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i != n)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

int32_t ParseIntOr(const std::string& text, int32_t fallback)
{
    if (text.empty())
        return fallback;
    if (auto value = ParseDecimal(text))
        return *value;
    GameLog::Error("ParseInt: not a number: " + text.substr(0, 64));
    return fallback;
}

SdkSettings::SdkSettings()
{
    appIdentifier = AppEnvironment::Current().identifier;
    appVersion = AppEnvironment::Current().version;
}

std::string SdkSettings::GetDeviceId()
{
    return AppEnvironment::Current().deviceUniqueIdentifier;
}

namespace {

// The loader routine: the legacy download of the settings file, read once done.
CoroutineHost::Routine SdkSettingsLoader(SdkSettings* settings, std::function<void()> completion)
{
    const std::string url = std::string(AssetPaths::kFileUrlPrefix) + AppEnvironment::Current().streamingAssetsPath +
                            "/" + SdkSettings::kFileName;
    auto download = std::make_shared<WWW>(url);
    return [settings, completion, download]() {
        if (!download->isDone())
            return true;
        if (download->error().empty())
            settings->ReadText(download->text());
        download->Dispose();
        if (completion)
            completion();
        return false;
    };
}

} // namespace

void SdkSettings::Load(const std::function<void()>& completion)
{
    CoroutineHost::Instance().Start(SdkSettingsLoader(this, completion));
}

bool SdkSettings::ReadText(const std::string& text)
{
    std::string* const textFields[8] = {&accountPrefix, &updateMode, &spareSetting, &reportServiceUrl,
                                        &orderServiceUrl, &deviceServiceUrl, &launchServiceUrl, &resourceMode};
    try
    {
        const nlohmann::json root = nlohmann::json::parse(text);
        if (!root.is_object())
            throw std::runtime_error("the settings are not a JSON object");
        for (int k = 0; k < 9; ++k)
        {
            auto found = root.find(kKeys[k]);
            if (found == root.end())
                throw std::runtime_error(std::string("key missing: ") + kKeys[k]);
            const nlohmann::json& value = *found;
            if (k == 0)
            {
                std::string number;
                if (value.is_string())
                    number = value.get<std::string>();
                else if (value.is_number_integer())
                    number = value.dump();
                else if (!value.is_null())
                    throw std::runtime_error("channelMode is not an integer");
                if (number.empty() && value.is_null())
                {
                    channelMode = 0;
                    continue;
                }
                auto parsed = ParseDecimal(number);
                if (!parsed)
                    throw std::runtime_error("channelMode is not an integer");
                channelMode = *parsed;
            }
            else
            {
                if (!value.is_string())
                    throw std::runtime_error(std::string("not a text: ") + kKeys[k]);
                *textFields[k - 1] = value.get<std::string>();
            }
        }
        return true;
    }
    catch (const std::exception& error)
    {
        GameLog::Error(std::string(error.what()) + " - in the SDK settings: " + text);
        return false;
    }
}

void PayItemRegistry::Replace(const std::shared_ptr<Items>& items)
{
    if (items == items_)
        return;
    items_->clear();
    items_ = items ? items : std::make_shared<Items>();
}

std::shared_ptr<PayItem> PayItemRegistry::Get(int32_t key) const
{
    auto found = items_->find(key);
    return found == items_->end() ? nullptr : found->second;
}

std::shared_ptr<PayItemRegistry::Items> PayItemRegistry::BuildFromTable(const std::string& table, int32_t channelMode)
{
    auto items = std::make_shared<Items>();
    std::istringstream lines(table);
    std::string line;
    bool header = true;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (header)
        {
            header = false;
            continue;
        }
        if (line.empty())
            continue;
        const std::vector<std::string> cells = CsvLine::Split(line);
        auto cell = [&](size_t i) -> std::string { return i < cells.size() ? cells[i] : std::string(); };
        if (ParseIntOr(cell(2), 0) != channelMode)
            continue;
        auto item = std::make_shared<PayItem>();
        item->label = cell(1);
        item->amount = ParseIntOr(cell(3), 0);
        item->code = cell(4);
        item->key = ParseIntOr(cell(5), 0);
        item->keyAlias = item->key;
        item->ordinal = item->key;
        item->note = cell(6);
        (*items)[item->key] = item;
    }
    return items;
}

} // namespace game
