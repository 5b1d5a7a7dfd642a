#pragma once

#include <QStringList>

// The program's help: every request of the help button and F1 ends in this
// viewer, which shows the help file (a Qt Help collection next to the
// program) in a help window. When the help system cannot be set up, a
// warning shows once at start and help requests do nothing.
class TSPHelpViewer {
public:
    QString GetViewerName() const { return QStringLiteral("HtmlHelp"); }
    int UnderstandsKeyword(const QString&) const { return 1; }
    QStringList GetHelpStrings(const QString& keyword) const {
        return {GetViewerName() + QStringLiteral(": ") + keyword};
    }
    bool CanShowTableOfContents() const { return true; }
    void ShowTableOfContents();
    void ShowHelp(const QString& keyword);
    void NotifyID(int number) { FViewerNumber = number; }
    void SoftShutDown();
    void ShutDown();
    bool UnderstandsTopic(const QString&) const { return true; }
    void DisplayTopic(const QString& topic);
    bool UnderstandsContext(int, const QString&) const { return true; }
    void DisplayHelpByContext(int context, const QString& fileName);
    bool CallWinHelp(quintptr, const QString&, unsigned, qintptr) const { return false; }

    // The help file that a request shows: the name given, else the
    // program's; nothing when no such file exists.
    QString ResolveHelpFile(const QString& given) const;
    // What a topic request hands on: the help file, " ::/" and the topic.
    static QString topicRequest(const QString& helpFile, const QString& topic);

private:
    int FViewerNumber = 0;
};

// Sets the help system up; false, after the warning, when it cannot be.
bool startHtmlHelp();
bool htmlHelpAvailable();
// The viewer while help is available, else nullptr.
TSPHelpViewer* helpViewer();
// Closes every help window; done when the program ends.
void endHtmlHelp();

void setApplicationHelpFile(const QString& path);
