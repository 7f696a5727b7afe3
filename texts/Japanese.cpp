// The program's texts in Japanese, the language of its design: UTF-8, each
// character with a code-page-932 form.
#include "texts/TextTable.h"

namespace vesper {

namespace {
using texts::Entry;
using enum TextId;

constexpr Entry kJapanese[] = {
    {ApplicationTitle, "Vesperdial", texts::kName},
    {ClockWindowText, "Vesper", texts::kName},
    {InfoCaption, "Vesper", texts::kName},
    {VersionCaption, "Pixlune", texts::kName},
    {TrayTip, "Vesperdial　(C) 2026 Vesperdial開発"},
    // Short enough for the information window's 16-pixel bold line.
    {Author, "(C) 2026 Vesperdial開発"},
    {VersionTitle, "Vesperdial V%1"},
    {VersionAbout,
     "\n"
     "♪ デスクトップに浮かぶ、シンプルな透明アナログ時計です。\n"
     "\n"
     "Vesperdial.exe を好きなフォルダに置いて起動するだけで使えます。\n"
     "設定ファイル（Vesperdial.ini）は終了時に同じ場所に作られます。\n"
     "\n"
     "右クリックのポップアップメニューで、文字と針の色を選べます。\n"
     "秒・分・時の表示を修正できるので、内蔵時計の時刻を変更できない\n"
     "標準ユーザーの方にも役立ちます。\n"
     "\n"
     "C++ と Win32 API で作りました。Windows 10 / 11 で動きます。\n"
     "\n"
     "「Vesperdial」はフリーソフトです。自由に配布してかまいません。"},
    {VersionHistory,
     "\n"
     "【変更履歴】\n"
     "2026/09/01 V1.0 最初の試作版。\n"
     "2026/10/04 V1.1 ホイールで文字盤の色が変わる不具合を修正。\n"
     "                秒針の色を赤から、選んだ文字・針の色に変更。\n"
     "2026/11/08 V1.2 秒・分・時の修正機能を追加。\n"
     "2026/12/13 V1.3 透明/不透明と表示/非表示の切り替えを追加。"},
    {NoLayeredWindows, "OSが半透明ウィンドウに対応していません！"},
    {ClockRunsForAnotherUser, "このフォルダのVesperdialは、別のユーザーで既に起動しています。"},

    {MenuTransparency, "透明/不透明"},
    {MenuSettings, "設定(&S)"},
    {MenuColour, "文字・針の色(&C)"},
    {MenuSize, "大きさ(&Z)"},
    {MenuSize75, "75 %(&7)"},
    {MenuSize100, "100 %(&1)"},
    {MenuSize150, "150 %(&5)"},
    {MenuSize200, "200 %(&2)"},
    {MenuLock, "位置を固定(&L)"},
    {MenuShowHide, "表示/非表示(&H)"},
    {MenuVersion, "バージョン＆ヘルプ(&V)"},
    {MenuExit, "Vesperdialの終了(&X)"},

    {SettingsCaption, "Vesperdial 設定"},
    {SecondsCorrection, "秒修正"},
    {MinutesCorrection, "分修正"},
    {HoursCorrection, "時修正"},
    {SecondsUnit, "秒"},
    {MinutesUnit, "分"},
    {HoursUnit, "時"},
    {ResetSeconds, "0秒に戻す(&B)"},
    {ResetMinutes, "0分に戻す(&F)"},
    {ResetHours, "0時に戻す(&J)"},
    {AskTimeServer, "時刻サーバーに合わせる(&N)"},
    {AskAutomatically, "自動で合わせる(&A)"},
    {StartWithWindows, "Windows の起動時に開く(&W)"},
    {StayOutOfFullScreen, "全画面のアプリの上には出さない(&G)"},

    {ServerSays, "%1: %2"},
    {NameNotFound, "名前が見つかりません"},
    {NoAnswer, "応答がありません"},
    {InvalidAnswer, "不正な応答でした"},
    {NotSynchronised, "時刻が同期していません"},
    {NotSynchronisedKiss, "時刻が同期していません (%1)"},
    {RateLimited, "問い合わせが多すぎると断られました (RATE)"},
    {Refused, "問い合わせを拒否されました (%1)"},
    {WaitSeconds, "あと %1 秒待ってください"},
    {SkippedRefused, "拒否されたので問い合わせません"},
    {UnknownFailure, "不明な失敗"},
    {Querying, "時刻サーバーに問い合わせ中…"},
    {NoServer, "時刻サーバーが設定されていません"},
    {NoNetwork, "ネットワーク機能を使えません"},
    {OffsetHours, "%1時間"},
    {OffsetMinutes, "%1分"},
    {OffsetSeconds, "%1.%2秒"},
    {AlreadyRight, "%1: 時刻は合っています (差 %2, 誤差 ±%3 ms)"},
    {Answered, "%1 から %2 (往復 %3 ms, 誤差 ±%4 ms)"},
    {TooFar, "%1: ずれ %2 は補正できません"},
    {AlreadyRightAt, "%1: 時刻は合っています (差 %2, %3 の応答, 誤差 ±%4 ms)"},
    {AnsweredAt, "%1 から %2 (%3 の応答, 誤差 ±%4 ms)"},
    {AnswerTime, "%1:%2"},
    {FarOffset, "%1%2日%3時間"},

    {ClockNameTime, "%1時%2分"},
    {ClockNameCorrected, "%1 (%2%3 補正)"},
    {CorrectionHours, "%1時間"},
    {CorrectionMinutes, "%1分"},
    {CorrectionSeconds, "%1秒"},
    {TrayTipNow, "%1　%2\n%3"},
    {TrayTipDate, "%1月%2日(%3)"},
    {WeekdaySunday, "日"},
    {WeekdayMonday, "月"},
    {WeekdayTuesday, "火"},
    {WeekdayWednesday, "水"},
    {WeekdayThursday, "木"},
    {WeekdayFriday, "金"},
    {WeekdaySaturday, "土"},

    {ColourNotInteger, "'%1' は整数ではありません"},
    {SettingsNotWritable, "%1 に書き込めません"},
    {StartupLocked,
     "「Windows の起動時に開く」を変更できませんでした。"
     "この PC の管理者がこの設定を変えられないようにしています。"},
    {StartupFailed, "「Windows の起動時に開く」を変更できませんでした（エラー %1）。"},
    {CallFailed, "%1 failed (%2)"},
    {CallFailedBecause, "%1 failed (%2): %3"},
    {UnexpectedError, "Unexpected error"},
};
static_assert(texts::Complete(kJapanese), "every TextId once, in order");

constexpr auto kColumns = texts::MakeColumns<texts::PoolSize(kJapanese)>(kJapanese);
constexpr TextTable kTable = texts::TableOf(kColumns);
}  // namespace

const TextTable& JapaneseTexts() {
    return kTable;
}

}  // namespace vesper
