/*
 * Turns the privilege reply into a menu list, a url list and a list of function codes. readNodes
 * creates each node once and fills the last two lists; the public methods then differ only in how
 * they order the menu list. Lists share the nodes through const pointers, so an entry stays valid
 * when another list is cleared.
 */
#include "MainFormXMLInfo.h"

#include <algorithm>

namespace tessaro {

bool TLoadMenuInfoXML::readNodes(std::vector<std::shared_ptr<const TMenuNodeInfo>>& ANodes,
                                 TMenuNodeList& AUrlList, QStringList& AFunctionList) const {
    const QVXmlNode menus = root().child(u"menus");
    if (!menus)
        return false;
    for (const QVXmlNode& m : menus.children(u"menu")) {
        auto node = std::make_shared<const TMenuNodeInfo>(
            TMenuNodeInfo{m.attribute(u"code"), m.attribute(u"name"), m.attribute(u"type"),
                          m.attribute(u"url"), m.attribute(u"orderNo"), m.attribute(u"params")});
        // Must precede the move in the next statement, which leaves `node` empty.
        AUrlList.emplace_back(node->url, node);
        ANodes.push_back(std::move(node));
    }
    for (const QVXmlNode& f : root().child(u"functions").children(u"function"))
        AFunctionList << f.attribute(u"code");
    return true;
}

void TLoadMenuInfoXML::GetMenuInfoEx(TMenuNodeList& AMenuList, TMenuNodeList& AUrlList,
                                     QStringList& AFunctionList) const {
    std::vector<std::shared_ptr<const TMenuNodeInfo>> nodes;
    if (!readNodes(nodes, AUrlList, AFunctionList))
        return;
    // orderNo sorts as text: "10" comes before "9".
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        // The stable sort keeps document order among entries with equal orderNo.
        return a->orderNo.compare(b->orderNo, Qt::CaseInsensitive) < 0;
    });
    for (const auto& top : nodes) {
        // Only 2-character codes open a group. Under "01", both "0101" and "010203" follow as one
        // flat run by orderNo, not nested by level; a node whose code begins with no top code is
        // left out of the menu list.
        if (top->code.size() != 2)
            continue;
        AMenuList.emplace_back(top->code, top);
        for (const auto& node : nodes)
            if (node != top && node->code.startsWith(top->code, Qt::CaseInsensitive))
                AMenuList.emplace_back(node->code, node);
    }
}

void TLoadMenuInfoXML::GetMenuInfo(TMenuNodeList& AMenuList, TMenuNodeList& AUrlList,
                                   QStringList& AFunctionList) const {
    std::vector<std::shared_ptr<const TMenuNodeInfo>> nodes;
    if (!readNodes(nodes, AUrlList, AFunctionList))
        return;
    for (const auto& node : nodes)
        AMenuList.emplace_back(node->code, node);
}

} // namespace tessaro
