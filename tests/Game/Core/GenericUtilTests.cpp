// Generic helpers: shuffles over the shared generator, the module registry
// and messenger, the two JSON mappers, Base64 with a chosen encoding and the
// text builder's buffer-keeping clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "Game/Core/DataUtil.h"
#include "Game/Core/GenericUtil.h"
#include "Game/Core/JsonText.h"
#include "Game/Core/TextFormat.h"

using namespace game;

namespace {

// The draw Shuffle makes next, without consuming it.
int32_t PeekDraw(int32_t upper)
{
    std::mt19937 copy = RandomUtil::Generator();
    return std::uniform_int_distribution<int32_t>(0, upper - 1)(copy);
}

} // namespace

TEST(RandomUtil, ShufflesInPlaceAndKeepsPairsAligned)
{
    std::vector<int> empty;
    std::vector<int> one{7};
    const std::mt19937 before = RandomUtil::Generator();
    RandomUtil::Shuffle(empty);
    RandomUtil::Shuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(RandomUtil::Generator(), before) << "lists of 0 or 1 element draw nothing";

    // Two elements: one draw from {0, 1}; they swap exactly when it is 0.
    for (int round = 0; round < 8; ++round)
    {
        std::vector<int> two{1, 2};
        const int32_t k = PeekDraw(2);
        RandomUtil::Shuffle(two);
        EXPECT_EQ(two, k == 0 ? std::vector<int>({2, 1}) : std::vector<int>({1, 2}));
    }

    std::vector<int> a(20);
    std::vector<std::string> b(20);
    for (int i = 0; i < 20; ++i)
    {
        a[size_t(i)] = i;
        b[size_t(i)] = std::to_string(i);
    }
    RandomUtil::Shuffle(a, b);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(std::to_string(a[i]), b[i]);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[size_t(i)], i);

    // Lengths 4 and 3: the first is shuffled, the second untouched, three errors.
    gametest::CapturedLog log;
    std::vector<int> four{1, 2, 3, 4};
    std::vector<int> three{5, 6, 7};
    RandomUtil::Shuffle(four, three);
    EXPECT_EQ(three, std::vector<int>({5, 6, 7}));
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_NE(log.lines.front().second.find("int"), std::string::npos);
}

namespace {
struct Inventory : GameModuleBase {
    int32_t ModuleKey() const override { return 11; }
    int count = 0;
};
struct Shop : GameModuleBase {};

struct Recorder : ModuleListener {
    std::vector<std::pair<GameModuleBase*, int32_t>> got;
    int32_t OnModuleMessage(GameModuleBase* sender, int32_t kind, const std::shared_ptr<void>&) override
    {
        got.emplace_back(sender, kind);
        return 0;
    }
};
} // namespace

TEST(GameModule, OneInstancePerTypeAndCheckedCasts)
{
    GameModule::Clear();
    Inventory* first = GameModule::Get<Inventory>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GameModule::Get<Inventory>(), first);
    EXPECT_TRUE(GameModule::Contains(typeid(Inventory)));

    // A non-T object under T's type answers null.
    GameModule::Set(typeid(Shop), std::make_shared<Inventory>());
    EXPECT_EQ(GameModule::Get<Shop>(), nullptr);

    EXPECT_EQ(GameModule::Cast<Inventory>(first), first);
    EXPECT_THROW(GameModule::Cast<Inventory>(nullptr), NullReferenceError);
    Shop shop;
    try
    {
        GameModule::Cast<Inventory>(&shop);
        FAIL() << "a Shop is no Inventory";
    }
    catch (const std::invalid_argument& e)
    {
        const std::string message = e.what();
        EXPECT_LT(message.find("Shop"), message.find("Inventory")) << message;
    }
    GameModule::Clear();
}

TEST(ModuleMessenger, ListenersOfTheSendersKeyHearOnceEach)
{
    Inventory sender;
    Shop other;
    Recorder a, b;
    auto& messenger = *ModuleMessenger::Instance();
    messenger.AddListener(11, &a);
    messenger.AddListener(11, &a); // once only
    messenger.AddListener(11, &b);
    messenger.Dispatch(&sender, 5);
    messenger.Dispatch(&other, 6); // key 0: nobody
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.got[0], std::make_pair(static_cast<GameModuleBase*>(&sender), 5));
    EXPECT_EQ(b.got.size(), 1u);
    messenger.RemoveListener(11, &a);
    messenger.Dispatch(&sender, 7);
    EXPECT_EQ(a.got.size(), 1u);
    EXPECT_EQ(b.got.size(), 2u);
    messenger.RemoveListener(11, &b);
    EXPECT_THROW(messenger.Dispatch(nullptr, 1), NullReferenceError);
}

namespace {
struct Point {
    int x = 0;
    int y = 0;
};
void from_json(const nlohmann::json& j, Point& p)
{
    j.at("x").get_to(p.x);
    j.at("y").get_to(p.y);
}
void to_json(nlohmann::json& j, const Point& p) { j = {{"x", p.x}, {"y", p.y}}; }
} // namespace

TEST(JsonText, TwoMappersWithTheirOwnConvertersAndAGuardedRead)
{
    EXPECT_EQ(JsonText::Parse<Point>(R"({"x":1,"y":2})").y, 2);
    EXPECT_EQ(JsonText::Mapper().Write(Point{3, 4}), R"({"x":3,"y":4})");

    // A custom importer of the first mapper is not seen by the second.
    JsonText::Mapper().RegisterImporter<Point>([](const nlohmann::json& j) { return Point{j.at(0).get<int>(), j.at(1).get<int>()}; });
    EXPECT_EQ(JsonText::Parse<Point>("[5,6]").x, 5);
    gametest::CapturedLog log;
    EXPECT_FALSE(JsonText::TryParse<Point>("[5,6]").has_value());
    ASSERT_TRUE(JsonText::TryParse<Point>(R"({"x":7,"y":8})").has_value());
    JsonText::Mapper().ClearCustom();

    EXPECT_FALSE(JsonText::TryParse<Point>("not json").has_value());
    EXPECT_THROW(JsonText::Parse<Point>("not json"), nlohmann::json::exception);
    ASSERT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_NE(log.lines.back().second.find("GenericUtilTests.cpp"), std::string::npos) << log.lines.back().second;
}

TEST(Base64Text, EncodingsOfTheWithForms)
{
    // A single-byte encoding that only knows ASCII.
    struct Ascii : TextEncoding {
        Bytes GetBytes(std::string_view text) const override
        {
            for (char c : text)
                if (static_cast<unsigned char>(c) > 0x7F)
                    throw std::invalid_argument("not ASCII");
            return Bytes(text.begin(), text.end());
        }
        std::string GetString(const Bytes& bytes) const override
        {
            for (uint8_t c : bytes)
                if (c > 0x7F)
                    throw std::invalid_argument("not ASCII");
            return std::string(bytes.begin(), bytes.end());
        }
    } ascii;
    EXPECT_EQ(Base64Text::EncodeWith(ascii, "hello"), "aGVsbG8=");
    EXPECT_EQ(Base64Text::EncodeWith(ascii, "héllo"), "héllo") << "a text the encoding cannot write comes back";
    EXPECT_EQ(Base64Text::DecodeWith(ascii, "aMOpbGxv"), "aMOpbGxv") << "bytes the encoding cannot read";
    EXPECT_EQ(Base64Text::DecodeWith(TextEncoding::UTF8(), "aMOpbGxv"), "héllo");
    EXPECT_EQ(Base64Text::DecodeWith(ascii, "not base64!"), "not base64!");
}

TEST(TextFormat, ClearKeepingBufferLeavesAnEmptyBuilderOfFullCapacity)
{
    TextBuilder builder(16);
    StringBuilderUtil::AppendNumber(builder, int32_t(42));
    StringBuilderUtil::ClearKeepingBuffer(builder);
    EXPECT_EQ(StringBuilderUtil::GetText(builder), "");
    StringBuilderUtil::AppendFloat(builder, 1.5f, 2);
    EXPECT_EQ(StringBuilderUtil::GetText(builder), "1.50");
    EXPECT_EQ(StringBuilderUtil::defaultDecimals, 5);
    EXPECT_EQ(StringBuilderUtil::defaultPadChar, '0');
}
