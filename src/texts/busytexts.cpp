/*
 * Builds the status-bar and error messages shown while the program talks to the instrument, in
 * Chinese when lang is 0 and in English for any other value. Fixed messages come straight from
 * literals. The six messages that name one setting or block share one table, indexed by
 * RefusalKind and filled in by refusalText. uploadInvalidReplyText fills two places: the setting
 * and the line header.
 */
#include "texts/busytexts.h"

QString busyText(BusyText t, int lang)
{
    // Only 0 selects Chinese; every other value, including an unknown language, gives English.
    const bool chinese = lang == 0;
    switch (t) {
    case BusyText::Stopping:
        return chinese ? QStringLiteral("正在停止与仪器的通信……")
                       : QStringLiteral("Stopping the exchange with the instrument...");
    case BusyText::Refused:
        return chinese ? QStringLiteral("仪器正忙：请在仪器应答后重试。")
                       : QStringLiteral("The instrument is busy: try again when it has answered.");
    case BusyText::RefreshPaused:
        return chinese ? QStringLiteral("对话框打开期间，连续刷新已暂停。")
                       : QStringLiteral("Continuous refresh paused while the dialog is open.");
    case BusyText::LateReply:
        return chinese ? QStringLiteral("正在等待仪器结束上一个未完成的应答……")
                       : QStringLiteral("Waiting for the instrument to finish its last reply...");
    case BusyText::Connecting:
        return chinese ? QStringLiteral("正在连接示波器……") : QStringLiteral("Connecting to the oscilloscope...");
    }
    // Reached only for a value outside the enumerators, such as a cast integer, and gives an empty
    // text.
    return QString();
}

QString uploadCutText(int lang)
{
    return lang == 0 ? QStringLiteral("上传已中断：仪器现在只保存了部分设置。")
                     : QStringLiteral("The upload was cut short: the instrument now holds only part of the settings.");
}

namespace {

// The messages of a reply refused that name one setting or block (at %1),
// in Chinese and in English.
enum RefusalKind { DownloadRefused, LoadRefused, BlockRefused, MirrorRefused, EditRefused, EditUnconfirmed };
struct RefusalTexts {
    const char16_t *chinese;
    const char16_t *english;
};
// Rows follow RefusalKind's order: EditUnconfirmed (5) reads the sixth row, so a new kind needs
// its row at the same place.
constexpr RefusalTexts Refusals[] = {
    {u"无法读取设置“%1”：仪器的应答无效。下载已停止，未更改任何设置。",
     u"The setting \"%1\" could not be read: the instrument's reply is not valid. "
     u"The download was stopped and no setting was changed."},
    {u"无法读取设置“%1”：仪器的应答无效。刷新已停止，窗口内容未更改。",
     u"The setting \"%1\" could not be read: the instrument's reply is not valid. "
     u"The refresh was stopped and the window was not changed."},
    {u"数据块“%1”的长度与所请求的不符：仪器的应答无效。刷新已停止，窗口内容未更改。",
     u"The block \"%1\" came with another size than the one asked for: the instrument's "
     u"reply is not valid. The refresh was stopped and the window was not changed."},
    {u"数据块“%1”的长度与所请求的不符：仪器的应答无效。屏幕显示已停止，画面未更改。",
     u"The block \"%1\" came with another size than the one asked for: the instrument's "
     u"reply is not valid. The screen mirror was stopped and its picture was not changed."},
    {u"无法读取设置“%1”：仪器的应答无效。控制器保留原来的设置。",
     u"The setting \"%1\" could not be read: the instrument's reply is not valid. "
     u"The controller keeps the settings it showed before."},
    {u"命令已发送到仪器，但无法确认设置“%1”：仪器的应答无效。仪器现在可能已采用新值；"
     u"“下载”可重新读取。",
     u"The command was sent to the instrument, but the setting \"%1\" could not be "
     u"confirmed: the instrument's reply is not valid. The instrument may now hold the "
     u"new value; a Download reads it again."},
};

QString refusalText(RefusalKind kind, int lang, const QString &name)
{
    // kind indexes the table directly, with no range check.
    const RefusalTexts &t = Refusals[kind];
    // fromUtf16 reads the null-terminated literal, and arg puts name in place of %1, e.g. "CH1
    // Volt/Div".
    return QString::fromUtf16(lang == 0 ? t.chinese : t.english).arg(name);
}

} // namespace

QString downloadRefusedText(int lang, const QString &setting)
{
    return refusalText(DownloadRefused, lang, setting);
}

QString loadRefusedText(int lang, const QString &setting)
{
    return refusalText(LoadRefused, lang, setting);
}

QString blockRefusedText(int lang, const QString &block)
{
    return refusalText(BlockRefused, lang, block);
}

QString mirrorRefusedText(int lang, const QString &block)
{
    return refusalText(MirrorRefused, lang, block);
}

QString editRefusedText(int lang, const QString &setting)
{
    return refusalText(EditRefused, lang, setting);
}

QString editUnconfirmedText(int lang, const QString &setting)
{
    return refusalText(EditUnconfirmed, lang, setting);
}

QString uploadInvalidReplyText(int lang, const QString &setting, const QString &line)
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside setting is not replaced
    // by line.
    return lang == 0 ? QStringLiteral("无法读取设置“%1”：仪器的应答无效。%2 未能发送。").arg(setting, line)
                     : QStringLiteral("The setting \"%1\" could not be read: the instrument's reply is not valid. "
                                      "%2 was not sent.")
                           .arg(setting, line);
}
