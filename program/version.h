#pragma once

// The program's version, set once by the project version in CMakeLists.txt.

#include <QString>

namespace selvar {

inline const QString SelvarVersion = QStringLiteral(SELVAR_VERSION);

} // namespace selvar
