#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class QLocalServer;
class QWidget;

namespace tessaro {

/// One running instance per platform user name. The first instance registers a local server named
/// after the user; a later one asks it to come to the front and is refused.
class TRunOnce {
public:
    TRunOnce();
    ~TRunOnce();
    TRunOnce(const TRunOnce&) = delete;
    TRunOnce& operator=(const TRunOnce&) = delete;

    /// True when another instance of the trimmed user name runs (it was asked to restore AWindow, or
    /// its open modal dialog); false when this process registered, or runs unguarded because the
    /// server could not be set up.
    bool Check(const QString& AUserName, QWidget* AWindow);
    /// True when an instance of that user answers; registers nothing.
    static bool IsRunning(const QString& AUserName);
    /// Asks the running instance of that user, if any, to come to the front; registers nothing.
    static bool RestoreRunning(const QString& AUserName);

    /// "{CAF49BBB-AF40-4FDE-8757-51D5AEB5BBBF-", the decimal GBK bytes of the trimmed name, "}".
    static QString MappingName(const QString& AUserName);
    /// The socket path of the user; the byte run becomes its SHA-1 hex when the path would be too long.
    static QString ServerPath(const QString& AUserName);

    const QString& UserName() const { return FUserName; }
    bool Registered() const;

private:
    void RestoreWindow();

    QString FUserName;
    QString FMappingName;
    std::unique_ptr<QLocalServer> FServer;
    QPointer<QWidget> FWindow;
};

/// The guard of the process.
extern std::unique_ptr<TRunOnce> RunOnce;

} // namespace tessaro
