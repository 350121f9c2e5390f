/*
 * Runs the reader as a child process and turns each way it can end into either its whole output or
 * an AccessError. RunReaderOrFail blocks its caller and goes through the stages in order: program
 * found, started, finished in time, no crash, no error record, exit code zero, end record present.
 * A failure the reader reported itself keeps its message and gets its kind from KindOfFailure; a
 * hang, crash or incomplete output becomes Damaged.
 */
#include "access_reader_process.h"

#include "access_reader_output.h"
#include "install_layout.h"
#include "reader_wire.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <string_view>

namespace {

// Damaged and Usage break out to the shared return at the end, so a call with bad arguments is
// also shown as a damaged file.
AccessErrorKind KindOfFailure(reader_wire::FailureCode code)
{
    switch (code) {
    case reader_wire::FailureCode::File: return AccessErrorKind::FileUnreadable;
    case reader_wire::FailureCode::Encrypted: return AccessErrorKind::Encrypted;
    case reader_wire::FailureCode::NoTable: return AccessErrorKind::TableMissing;
    case reader_wire::FailureCode::Text: return AccessErrorKind::BadText;
    case reader_wire::FailureCode::Damaged:
    case reader_wire::FailureCode::Usage: break;
    }
    return AccessErrorKind::Damaged;
}

AccessError ReportedError(const QString& path, const reader_wire::ReaderFailure& failure)
{
    // Both values go into one arg() call, which fills the placeholders in a single pass: a path
    // that itself contains "%2" is not replaced by the message, as it could be with chained calls.
    return AccessError{
        KindOfFailure(failure.code),
        QStringLiteral("無法讀取 Access 檔案「%1」：%2").arg(path, QString::fromStdString(failure.message))};
}

}  // namespace

AccessError DamagedFileError(const QString& path, const QString& why)
{
    return AccessError{AccessErrorKind::Damaged,
                       QStringLiteral("檔案「%1」已損壞或無法讀取：%2").arg(path, why)};
}

QString AccessReaderProgram()
{
    const QString reader = MdbReaderInstallPath();
    return QFileInfo(reader).isExecutable() ? reader : QString();
}

Result<QByteArray, AccessError> RunReaderOrFail(const QString& path, const QStringList& arguments,
                                                const AccessReaderOptions& options)
{
    const QString program = options.reader_program.isEmpty() ? AccessReaderProgram() : options.reader_program;
    // A path given in the options has not been checked yet, so the executable test is made here
    // for both sources.
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return AccessError{AccessErrorKind::ReaderMissing,
                           QStringLiteral("找不到讀取 Access 檔案所需的程式 %1，無法開啟「%2」。")
                               .arg(QLatin1String(MdbReaderName()), path)};
    QProcess process;
    // libmdb can print a warning per value without end on a damaged file; nobody reads it.
    process.setStandardErrorFile(QProcess::nullDevice());
    // The reader ends with its parent; told the parent, it also sees a death before it asked.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(reader_wire::kParentVariable),
                       QString::number(QCoreApplication::applicationPid()));
    // This replaces the child's environment as a whole, which is why it was built from the
    // system's. It has to be set before start() to take effect.
    process.setProcessEnvironment(environment);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return AccessError{AccessErrorKind::ReaderMissing,
                           QStringLiteral("無法啟動讀取程式 %1（%2），無法開啟「%3」。")
                               .arg(program, process.errorString(), path)};
    if (!process.waitForFinished(options.time_limit_ms)) {
        // The second wait lets the killed child be collected before `process` is destroyed.
        // Whatever it had already printed is dropped.
        process.kill();
        process.waitForFinished();
        return DamagedFileError(path, QStringLiteral("無法在 %1 秒內讀取完成（讀取程式沒有回應）。")
                                          .arg(options.time_limit_ms / 1000.0));
    }
    // Checked before the output and the exit code, because an exit code means nothing after a
    // crash.
    if (process.exitStatus() == QProcess::CrashExit)
        return DamagedFileError(path, QStringLiteral("讀取程式異常結束。"));
    QByteArray output = process.readAllStandardOutput();
    // The view borrows the bytes of `output`, so `output` must stay unchanged while the checks
    // below use it.
    const std::string_view view(output.constData(), static_cast<std::size_t>(output.size()));
    // Comes before the exit code test: the reader exits with 1 or 2 after writing an error record,
    // and its own message says more than the bare number.
    if (const auto failure = ReportedFailure(view))
        return ReportedError(path, *failure);
    if (process.exitCode() != 0)
        return DamagedFileError(path, QStringLiteral("讀取程式以代碼 %1 結束。").arg(process.exitCode()));
    // Exit code 0 alone does not prove that all the output arrived; the end record is written
    // last, so its absence means something was cut off.
    if (!EndsComplete(view))
        return DamagedFileError(path, QStringLiteral("讀取程式的輸出不完整。"));
    return output;
}
