#include "info/VersionText.h"

#include "vesper_version.h"

namespace vesper {

namespace {
// The one credit line: the information window, the memo, the face's hint
// and tray tip, the version resource and the read-me all say it this way.
// Short enough for the information window's 16-pixel bold line ("the
// Vesperdial project", the licence's holder, is 50 pixels too wide there).
constexpr std::string_view kAuthor = "(C) 2026 Vesperdial開発";

constexpr std::array<std::string_view, kVersionMemoLineCount> kLines = {
    "Vesperdial V" VESPER_VERSION,
    "",
    "♪ デスクトップに浮かぶ、シンプルな透明アナログ時計です。",
    "",
    "Vesperdial.exe を好きなフォルダに置いて起動するだけで使えます。",
    "設定ファイル（Vesperdial.ini）は終了時に同じ場所に作られます。",
    "",
    "右クリックのポップアップメニューで、文字と針の色を選べます。",
    "秒・分・時の表示を修正できるので、内蔵時計の時刻を変更できない",
    "標準ユーザーの方にも役立ちます。",
    "",
    "C++ と Win32 API で作りました。Windows 10 / 11 で動きます。",
    "",
    "「Vesperdial」はフリーソフトです。自由に配布してかまいません。",
    kAuthor,
    "",
    "【変更履歴】",
    "2026/09/01 V1.0 最初の試作版。",
    "2026/10/04 V1.1 ホイールで文字盤の色が変わる不具合を修正。",
    "                秒針の色を赤から、選んだ文字・針の色に変更。",
    "2026/11/08 V1.2 秒・分・時の修正機能を追加。",
    "2026/12/13 V1.3 透明/不透明と表示/非表示の切り替えを追加。",
};
}  // namespace

const std::array<std::string_view, kVersionMemoLineCount>& VersionMemoLines() {
    return kLines;
}

std::string_view AuthorLine() {
    return kAuthor;
}

std::string VersionMemoText() {
    std::string text;
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        if (i) text += "\r\n";
        text += kLines[i];
    }
    return text;
}

}  // namespace vesper
