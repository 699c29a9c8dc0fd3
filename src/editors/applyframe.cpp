#include "editors/applyframe.h"

#include "app/appstate.h"
#include "controller/ctrltree.h"
#include "controller/ctrltreenodes.h"
#include "editors/applykeys.h"
#include "editors/numberentry.h"
#include "link/cmdfunc.h"
#include "platform/clock.h"
#include "platform/ui/ui.h"
#include "texts/messagetable.h"
#include "texts/stringres.h"
#include "texts/busytexts.h"
#include "texts/loadlanguage.h"
#include "transfer/askreply.h"
#include "transfer/triggerlines.h"
#include "values/triggerhelpers.h"

#include <QCoreApplication>

ApplyStep::ApplyStep(ApplyDialog &dialog) : dialog_(dialog) {}

CtrlSettings &ApplyStep::settings() const
{
    return app().Settings;
}

QString ApplyStep::choice() const
{
    return dialog_.choice();
}

std::optional<double> ApplyStep::number()
{
    double x = 0;
    if (!ReadTypedNumber(dialog_.inputText(), &x)) {
        ShowNumberOnly();
        return std::nullopt;
    }
    return x;
}

void ApplyStep::send(const QString &line)
{
    if (lacksArgument(line))
        refused_ = true;
    if (refused_)
        return;
    // The queries under ":TRIGGER:ALTERNATION" address this channel from now on.
    static const QLatin1String select(":TRIGGER:ALTERNATION:SOURCE CHANNEL");
    const bool selects = line.startsWith(select) && line.size() == select.size() + 1;
    if (selects)
        altChannel_ = line.back().digitValue();
    // The choice of channel only addresses what follows: it sets nothing
    // the edit could leave unconfirmed.
    const bool sentBefore = sent_;
    sendBy([&line] { instrumentLines().sendCommand(line); });
    if (selects)
        sent_ = sentBefore;
}

void ApplyStep::sendBy(const std::function<void()> &sendLine)
{
    // A reply of the edit that did not come has ended the exchange: the line
    // will not go out either, and the edit is undone as for a failed write.
    if (exchangeFailed()) {
        notWritten_ = true;
        return;
    }
    const bool open = linkGateOpen();
    sendLine();
    if (open && !linkGateOpen())
        notWritten_ = true;
    else if (open)
        sent_ = true;
}

std::optional<QString> ApplyStep::ask(const QString &line)
{
    if (refused_)
        return std::nullopt;
    return AskReply(line, {}, altChannel_);
}

QString ApplyStep::query(const QString &line)
{
    return ask(line).value_or(QString());
}

void ApplyStep::pause(int ms)
{
    appClock().pause(ms);
}

void ApplyStep::node(int group, int item, Word label, const QString &value)
{
    node(group, item, word(label), value);
}

void ApplyStep::node(int group, int item, const QString &label, const QString &value)
{
    if (HasCtrlNode(group, item)) {
        bool noted = false;
        for (const NodeText &n : nodesBefore_)
            noted = noted || (n.group == group && n.item == item);
        if (!noted)
            nodesBefore_.append({group, item, CtrlNodeText(group, item)});
    }
    SetCtrlNodeSetting(group, item, label, value);
}

void ApplyStep::restoreNodes()
{
    // A branch may have built the tree again in its own shape before its
    // command failed: the tree is then built again from the settings.
    if (rebuilt_ || notWritten_) {
        RebuildCtrlTreeKeepingExpanded();
        return;
    }
    for (const NodeText &n : nodesBefore_)
        SetCtrlNodeText(n.group, n.item, n.text);
}

void ApplyStep::rebuild(int group, int item)
{
    rebuilt_ = true;
    RebuildCtrlTreeKeepingExpanded();
    if (CtrlTreeView *tree = CtrlTreeView::current()) {
        if (QTreeWidgetItem *n = tree->node(group, item))
            tree->setCurrentItem(n);
    }
}

bool ApplyStep::readBack(const QString &q, QString &member, const std::function<QString(const QString &)> &convert)
{
    // No reply, or one that is not what the query can answer (a word that
    // is none of its setting's, ">", "<", "*", no number, a number beyond
    // what the program sends for it): the member stays, and an invalid one
    // ends the edit (ApplySetting).
    const std::optional<QString> reply = ask(q);
    if (!reply)
        return false;
    const QString text = convert(*reply);
    if (text.isEmpty())
        return false;
    member = text;
    return true;
}

void ShowNumberOnly()
{
    ui().message(MsgIcon::Exclamation, QCoreApplication::applicationName(), message(Msg::MsgNumberOnly));
}

ApplyEnd ApplySetting(ApplyDialog &dialog)
{
    // The edit is one exchange (the dialog's, when it runs under one).
    const LinkExchange exchange;
    const QString key = app().ctrl.CtrlSettingKey;
    ApplyKeyRow row;
    const ApplyKeyState state = FindApplyKey(key, &row);

    // The instrument must still answer; any reply will do.
    if (instrumentLines().queryString(QStringLiteral("*IDN?")).isEmpty())
        return ApplyEnd::Close;

    if (state == ApplyKeyState::Built) {
        const CtrlSettings before = app().Settings;
        ApplyStep step(dialog);
        const ApplyEnd end = row.branch(step, row.arg);
        // A read-back that was not valid ended the edit there: the tree keeps
        // the settings it showed before, and the user is told which one the
        // instrument did not answer, and whether the edit's command had
        // already gone out (the instrument may then hold the new value).
        const QString invalid = exchangeInvalidReply();
        if (!invalid.isEmpty()) {
            app().Settings = before;
            RebuildCtrlTreeKeepingExpanded();
            ui().message(MsgIcon::Exclamation, QCoreApplication::applicationName(),
                         step.lineSent() ? editUnconfirmedText(languageIndex(), invalid)
                                         : editRefusedText(languageIndex(), invalid));
            return ApplyEnd::Close;
        }
        if (step.lineRefused() || step.lineNotWritten()) {
            app().Settings = before;
            step.restoreNodes();
            return ApplyEnd::Close;
        }
        if (end == ApplyEnd::StayOpen)
            return ApplyEnd::StayOpen;
        if (end == ApplyEnd::Refused)
            return ApplyEnd::Close;
    }
    app().ctrl.CtrlFileModified = true;
    return ApplyEnd::Close;
}

ApplyEnd ApplyUnitButton(ApplyDialog &dialog, int index)
{
    static constexpr double factors[] = {0.001, 0.000001, 0.000000001, 0.000000000001, 0.001};
    double x = 0;
    if (index < 0 || index > 4)
        return ApplyEnd::StayOpen;
    if (!ReadTypedNumber(dialog.inputText(), &x)) {
        ShowNumberOnly();
        return ApplyEnd::StayOpen;
    }
    dialog.setInputText(GeneralNumberText(x * factors[index]));
    return ApplySetting(dialog);
}
