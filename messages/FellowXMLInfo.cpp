/*
 * Turns partner-company replies into parallel string lists, dataset rows or one joined text. Each
 * method walks from the root to a container element and then over its repeated children, in
 * document order. Results are added to what the caller passes in, so a caller that reuses a list
 * or text must clear it first.
 */
#include "FellowXMLInfo.h"

#include "MessageRows.h"

namespace tessaro {

// A missing container and an empty one give different results, so the caller can tell a failed
// request from one without codes. An id and its code share an index only if both lists had equal
// length on entry.
TGetInviteCode TCreateClientInvite::GetVnviteCode(QStringList& AIds, QStringList& ACodes) const {
    const QVXmlNode codes = root().child(u"inviteCodes");
    if (!codes)
        return gicFail;
    // Judged by what this reply carried: the caller's lists may already hold entries.
    bool added = false;
    for (const QVXmlNode& c : codes.children(u"inviteCode")) {
        AIds.append(c.attribute(u"erpClientId"));
        ACodes.append(c.attribute(u"inviteCode"));
        added = true;
    }
    return added ? gicData : gicEmpty;
}

void TGetClientInvite::GetInviteCode(QStringList& AIds, QStringList& ACodes,
                                     QStringList& AExpireDates) const {
    for (const QVXmlNode& c : root().child(u"inviteCodes").children(u"inviteCode")) {
        // Converted first, so a bad date leaves the three lists in step.
        const QString expire = FormatLoadDateTime(QStringLiteral("expireDate"), c.attribute(u"expireTime"));
        AIds.append(c.attribute(u"erpClientId"));
        ACodes.append(c.attribute(u"inviteCode"));
        AExpireDates.append(expire);
    }
}

void TGetClientByNet::GetClinetInfo(Dataset& ADataSet) const {
    // Declared before the loop so that its destructor runs after the last row, or while a failing
    // row's exception leaves the method.
    const TControlsDisabledScope quiet(ADataSet);
    for (const QVXmlNode& c : root().child(u"fellows").children(u"company")) {
        // Each company is posted on its own: if a later one fails, the rows already posted stay in
        // the dataset.
        AppendRow(ADataSet, [&] {
            WriteAttributes(ADataSet, c,
                            {{u"company_id", u"companyId"},
                             {u"company_Name", u"companyName"},
                             {u"province", u"province"},
                             {u"city", u"city"},
                             {u"provinceStr", u"provinceStr"},
                             {u"citystr", u"citystr"},
                             {u"LINKMAN", u"linkman"},
                             {u"TEL_CODE", u"telephone"},
                             {u"company_addr", u"address"},
                             {u"MOBILE", u"mobile"},
                             {u"QQ", u"qq"}});
        });
    }
}

void TGetClientByNet::GetClinetInfo(QStringList& AIds, QStringList& ANames) const {
    for (const QVXmlNode& c : root().child(u"fellows").children(u"company")) {
        AIds.append(c.attribute(u"companyId"));
        ANames.append(c.attribute(u"companyName"));
    }
}

int TGetClientByNet::GetTotalCount() const {
    return TotalResultOf(root());
}

bool TGetRectentCompanyInfo::CheckRecentCompanyInfo(QString& AText) const {
    const QVXmlNode suppliers = root().child(u"suppliers");
    if (!suppliers)
        return false;
    const QString split = QStringLiteral("SupplierSplitInfo");
    for (const QVXmlNode& s : suppliers.children(u"supplier")) {
        const QString id = s.attribute(u"supplierId");
        const QString name = s.attribute(u"supplierName");
        // Skipping comes before the separator is added, so an incomplete supplier leaves no empty
        // entry between two semicolons.
        if (id.isEmpty() || name.isEmpty())
            continue;
        // Tests the caller's text, not a loop counter, so entries also join correctly onto text
        // that was there before.
        if (!AText.isEmpty())
            AText += u';';
        AText += id + split + name + split + s.attribute(u"qq");
    }
    // True means the container was present; AText may be unchanged if no supplier had both id and
    // name.
    return true;
}

} // namespace tessaro
