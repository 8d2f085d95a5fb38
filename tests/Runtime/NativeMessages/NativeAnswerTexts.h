#pragma once
// The answers the test's native layer sends and the test expects back: JSON
// objects {"funcName", "strData"} written by a JSON writer, with quotes,
// backslashes, newlines, control bytes and non-ASCII text in the data.
#include <string>

#include <nlohmann/json.hpp>

namespace nativeanswers {

inline constexpr int kProducers = 8;
inline constexpr int kAnswersPerProducer = 150;
// A receiver chain longer than one pass may take.
inline constexpr int kRequeueChain = 4100;

inline std::string FuncName(int producer) { return "producer" + std::to_string(producer); }

inline std::string StrData(int index)
{
    return std::to_string(index) + " \"quoted\" back\\slash\nnew line\ttab \x01 caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac " + "\xf0\x9f\x8e\xae";
}

// The answer message the native bridge sends for one result: written by the
// JSON writer, never put together by hand.
inline std::string AnswerMessage(const std::string& funcName, const std::string& strData)
{
    nlohmann::json answer;
    answer["funcName"] = funcName;
    answer["strData"] = strData;
    return answer.dump();
}

inline std::string Answer(int producer, int index) { return AnswerMessage(FuncName(producer), StrData(index)); }

} // namespace nativeanswers
