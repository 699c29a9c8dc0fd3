#include "texts/toolkitlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

#include <iterator>
#include <vector>

namespace {

// The catalogues of the Qt modules the program shows texts of.
constexpr const char *kCatalogues[] = {"qtbase", "qtserialport"};

// Our own texts of the layers below the windows (printing, saving pictures,
// the serial port), which ask for them in the context "Kelvoscope" the way Qt
// asks for its own.
struct OwnText {
    const char *english;
    const char *chinese;
    // The parts (bit 0 for %1, bit 1 for %2) that are themselves texts of
    // this table: a shown text's part is put into the other language too.
    int textParts = 0;
};
constexpr OwnText kOwnTexts[] = {
    {"No printer is available.", "没有可用的打印机。"},
    {"The printer could not print the page.", "打印机无法打印此页。"},
    {"The printer \"%1\" could not print the page.", "打印机“%1”无法打印此页。"},
    {"The page was sent to the printer \"%1\".", "此页已发送到打印机“%1”。"},
    {"The page was sent to the printer.", "此页已发送到打印机。"},
    {"There is no picture to save.", "没有可保存的图片。"},
    {"Cannot create the folder %1.", "无法创建文件夹 %1。"},
    // A file that could not be written, and why.
    {"The file %1 could not be written: %2", "无法写入文件 %1：%2", 2},
    {"access is denied", "拒绝访问"},
    {"the disk is full", "磁盘已满"},
    {"the folder does not exist", "文件夹不存在"},
    {"the write failed", "写入失败"},
    {"No such data table item.", "没有这个数据表项目。"},
    {"No such measure item.", "没有这个测量项目。"},
    {"Page Setup", "打印设置"}, // as the File menu names it
    // The serial port and what befell it.
    {"The device %1 was removed or hung up.", "设备 %1 已被移除或已挂断。"},
    {"Invalid settings \"%1\"", "无效设置“%1”"},
    {"The port refused the settings \"%1\": %2", "端口不接受设置“%1”：%2", 2},
    {"Operation not valid while the port is open", "端口打开时不能进行此操作"},
    {"Invalid port number", "无效端口号"},
    {"Port already open", "端口已打开"},
    {"Cannot open %1: %2", "无法打开 %1：%2", 2},
    {"Operation valid only when the port is open", "只有端口打开时才能进行此操作"},
    {"Write failed: %1", "写入失败：%1", 1},
    {"No serial port control", "没有串口控件"},
    {"the device does not exist", "设备不存在"},
    {"access is denied or the device is in use", "无访问权限或设备正被占用"},
    {"the device is open already", "设备已被打开"},
    {"the device did not take the data", "设备未接收数据"},
    {"reading from the device failed", "从设备读取失败"},
    {"the device is no longer available", "设备已不可用"},
    {"the device does not support the operation", "设备不支持此操作"},
    {"the device did not answer in time", "设备未及时响应"},
    {"the device is not open", "设备未打开"},
    {"unknown error", "未知错误"},
    // The status panel and the serial-port events it reports.
    {"Status", "状态"},
    {"Status: ", "状态："},
    {"Status: %1", "状态：%1", 1},
    {"Change in CTS Detected", "检测到 CTS 变化"},
    {"Change in DSR Detected", "检测到 DSR 变化"},
    {"Change in CD Detected", "检测到 CD 变化"},
    {"The Phone is Ringing", "电话振铃"},
    {"End of File Detected", "检测到文件结束"},
    {"Break Received", "收到中断信号"},
    {"CTS Timeout", "CTS 超时"},
    {"DSR Timeout", "DSR 超时"},
    {"Framing Error", "帧错误"},
    {"Overrun Error", "溢出错误"},
    {"Carrier Detect Timeout", "载波检测超时"},
    {"Receive Buffer Overflow", "接收缓冲区溢出"},
    {"Parity Error", "奇偶校验错误"},
    {"Transmit Buffer Full", "发送缓冲区已满"},
    {"Error retrieving DCB", "读取 DCB 出错"},
    {"Unknown error or event", "未知错误或事件"},
};

// Qt's own texts that its catalogue asks for in a context the catalogue does
// not hold: the type column of the file dialogs names folders and drives in
// the file icon provider's context, while the catalogue still has these words
// only under the file dialog's. Qt's catalogues are asked first (they are
// installed after this translator), so a catalogue that has them wins.
struct QtText {
    const char *context;
    const char *english;
    const char *chinese;
};
constexpr QtText kQtTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
};

// An own text cut at its parts: the literal pieces around them (one more
// than the parts) and the number n of each %n part, in order.
struct OwnForm {
    QStringList pieces;
    QList<int> parts;
};

OwnForm formOf(const char *text)
{
    const QString t = QString::fromUtf8(text);
    OwnForm f;
    QString piece;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('%') && i + 1 < t.size() && t.at(i + 1) >= QLatin1Char('1')
            && t.at(i + 1) <= QLatin1Char('9')) {
            f.pieces << piece;
            piece.clear();
            f.parts << t.at(i + 1).digitValue();
            ++i;
        } else {
            piece += c;
        }
    }
    f.pieces << piece;
    return f;
}

// Whether text is form with some texts in its parts; those texts, each the
// shortest that lets the rest of the form follow, go into *parts.
bool matchForm(QStringView text, const OwnForm &form, QStringList *parts)
{
    const QStringList &p = form.pieces;
    if (p.size() == 1)
        return text == p.first();
    const QString &first = p.first();
    const QString &last = p.last();
    if (text.size() < first.size() + last.size() || !text.startsWith(first) || !text.endsWith(last))
        return false;
    const qsizetype end = text.size() - last.size();
    qsizetype at = first.size();
    parts->clear();
    for (qsizetype k = 1; k + 1 < p.size(); ++k) {
        const qsizetype found = text.indexOf(p.at(k), at);
        if (found < 0 || found + p.at(k).size() > end)
            return false;
        *parts << text.mid(at, found - at).toString();
        at = found + p.at(k).size();
    }
    *parts << text.mid(at, end - at).toString();
    return true;
}

struct OwnTextForms {
    const OwnText *text;
    OwnForm english;
    OwnForm chinese;
};

// Made at the first text asked for: plain cuts of the table's texts, nothing
// compiled.
const std::vector<OwnTextForms> &ownTextForms()
{
    static const std::vector<OwnTextForms> forms = [] {
        std::vector<OwnTextForms> v;
        v.reserve(std::size(kOwnTexts));
        for (const OwnText &t : kOwnTexts)
            v.push_back({&t, formOf(t.english), formOf(t.chinese)});
        return v;
    }();
    return forms;
}

class OwnTextsTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (!context || !source)
            return {};
        if (qstrcmp(context, "Kelvoscope") == 0) {
            for (const OwnText &t : kOwnTexts)
                if (qstrcmp(source, t.english) == 0)
                    return QString::fromUtf8(t.chinese);
            return {};
        }
        for (const QtText &t : kQtTexts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(source, t.english) == 0)
                return QString::fromUtf8(t.chinese);
        return {};
    }
    bool isEmpty() const override { return false; }
};

QList<QPointer<QTranslator>> &installed()
{
    static QList<QPointer<QTranslator>> list;
    return list;
}

void removeAll()
{
    for (const QPointer<QTranslator> &t : installed()) {
        if (t) {
            QCoreApplication::removeTranslator(t);
            delete t.data();
        }
    }
    installed().clear();
}

} // namespace

void applyToolkitLanguage(int lang)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const bool chinese = lang == 0;
    if (chinese && !installed().isEmpty())
        return; // in force already
    removeAll();
    if (!chinese)
        return;
    auto *own = new OwnTextsTranslator(app);
    QCoreApplication::installTranslator(own);
    installed() << own;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale locale(QLocale::Chinese, QLocale::China);
    for (const char *catalogue : kCatalogues) {
        auto *t = new QTranslator(app);
        if (t->load(locale, QLatin1String(catalogue), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(t))
            installed() << t;
        else
            delete t;
    }
}

QString ownTextIn(const QString &text, int lang)
{
    if (lang != 0 && lang != 1)
        return text;
    QStringList found;
    for (const OwnTextForms &f : ownTextForms()) {
        for (const OwnForm *form : {&f.english, &f.chinese}) {
            if (!matchForm(text, *form, &found))
                continue;
            // The parts by their numbers, each in lang where it is a text of ours.
            QStringList parts(form->parts.size());
            for (qsizetype i = 0; i < form->parts.size(); ++i) {
                const int n = form->parts[i];
                if (n < 1 || n > parts.size())
                    return text;
                const QString &part = found.at(i);
                parts[n - 1] = (f.text->textParts & (1 << (n - 1))) ? ownTextIn(part, lang) : part;
            }
            QString out = QString::fromUtf8(lang == 0 ? f.text->chinese : f.text->english);
            switch (parts.size()) {
            case 0: break;
            case 1: out = out.arg(parts[0]); break;
            default: out = out.arg(parts[0], parts[1]); break; // two at most in the table
            }
            return out;
        }
    }
    return text;
}
