#pragma once

#include "QVXMLBaseUtils.h"

#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace tessaro {

/// One entry of the privilege set. Codes are hierarchical: a top entry has a 2-character code and its
/// descendants' codes begin with it.
struct TMenuNodeInfo {
    QString code;
    QString name;
    QString type;
    QString url;
    QString orderNo;
    QString params;
};

/// A keyed list of menu nodes; the same node may sit in several lists.
using TMenuNodeList = std::vector<std::pair<QString, std::shared_ptr<const TMenuNodeInfo>>>;

/// Reply of "company.privilegeset.get".
class TLoadMenuInfoXML : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Menu list in display order (each top entry followed by its descendants, both by orderNo), url
    /// list keyed by url, function list of codes. Nothing is added without a "menus" element.
    void GetMenuInfoEx(TMenuNodeList& AMenuList, TMenuNodeList& AUrlList, QStringList& AFunctionList) const;
    /// As GetMenuInfoEx with the menu list in document order.
    void GetMenuInfo(TMenuNodeList& AMenuList, TMenuNodeList& AUrlList, QStringList& AFunctionList) const;

private:
    /// The nodes in document order, already added to the url and function lists; false without "menus".
    bool readNodes(std::vector<std::shared_ptr<const TMenuNodeInfo>>& ANodes, TMenuNodeList& AUrlList,
                   QStringList& AFunctionList) const;
};

} // namespace tessaro
