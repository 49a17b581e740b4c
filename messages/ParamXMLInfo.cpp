/*
 * Loads a scrambled parameter file into the inherited XML document and answers one setting from
 * it. A missing, unreadable or damaged file is not reported: the document stays empty.
 * GetPxPageSize then gives its default.
 */
#include "ParamXMLInfo.h"

#include "CommonFunction.h"
#include "ConvertError.h"

#include <QFile>

namespace tessaro {

TParamXMLInfo::TParamXMLInfo(const QString& AFileName) {
    QString path = AFileName;
    path.replace(u'\\', u'/'); // callers name the file the Windows way
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QString scrambled = QString::fromLatin1(file.readAll()).trimmed();
    try {
        readFromString(Dec(scrambled));
    } catch (const EConvertError&) {
        clear();
    } catch (const EXmlParseError&) {
        clear();
    }
}

QString TParamXMLInfo::GetPxPageSize() const {
    // A missing step gives a null node whose own lookups give null again, so one test at the end
    // covers the whole path.
    const QVXmlNode page = root().child(u"param").child(u"FileName").child(u"PXPage");
    if (!page)
        return QStringLiteral("20");
    const QString size = page.attribute(u"PageSize");
    return size == QLatin1String("0") ? QString() : size;
}

} // namespace tessaro
