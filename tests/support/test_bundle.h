#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

namespace pilvo {

/// The program every test bundle runs: it sleeps for as many seconds as its argument says.
inline const QString testBundleProgram = QStringLiteral("/bin/sleep");

/// Makes the application bundle `name` (a "*.app" folder) in `folder`: Contents/Info.plist with
/// `info` (texts, Booleans and integers) and, when `info` names a CFBundleExecutable, that
/// executable in Contents/MacOS as a copy of `program`. Returns the bundle's path.
QString makeTestBundle(const QString& folder, const QString& name, const QVariantMap& info,
                       const QString& program = testBundleProgram);

/// Writes a square PNG of one `color` into the bundle's Contents/Resources as `fileName`.
void writeTestIcon(const QString& bundle, const QString& fileName, QColor color, int pixelSize = 64);

/// The path of the bundle's executable.
QString testBundleExecutable(const QString& bundle, const QVariantMap& info);

} // namespace pilvo
