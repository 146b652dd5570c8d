// Yandex contest problem pages.
#pragma once

#include <string_view>

#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// "yandex": isYandexUrl and parseYandexProblem.
types::HtmlParser yandexParser();

/// Any absolute URI on contest.yandex.ru, contest.yandex.com or their
/// "official." forms.
bool isYandexUrl(std::string_view url);

/// Name from the active problem tab ("Unknown" without it), identifier
/// "yandex" and the name's first character, the "<pre>" blocks of each sample
/// table two by two; "Couldn't parse problem" without a pair.
Result<types::ParsedProblem> parseYandexProblem(std::string_view page);

}  // namespace velmo::parsers
