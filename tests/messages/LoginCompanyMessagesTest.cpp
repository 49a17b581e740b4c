/*
 * Feeds literal XML replies and small encoded parameter files to the message classes and checks
 * the plain values that come out. Each reply test builds a message object from text and an
 * ErrorClass tag, then reads it through its accessors; the unhappy cases pass a wrong root, a
 * missing element or empty text. The login tests go through the global LogInInfo, which the
 * Messages fixture resets around each test. The ParamFile tests write a file into a temporary
 * directory and read the page size back. The menu tests share two helpers, one building the reply
 * and one reducing a node list to its keys.
 */
#include "CommonFunction.h"
#include "CommonXMLInfo.h"
#include "CompanyServiceXMLInfo.h"
#include "Definition.h"
#include "LogInXML.h"
#include "MainFormXMLInfo.h"
#include "ParamXMLInfo.h"
#include "RecordingDispatcher.h"
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::u;

// No window exists, so error replies show nothing; the recorder keeps any stray message.
class Messages : public ::testing::Test {
protected:
    // LogInRet writes into this global, so it is cleared before and after each test; otherwise the
    // result of one login test could satisfy or break the checks of the next.
    void SetUp() override { LogInInfo = TLogInInfo{}; }
    void TearDown() override { LogInInfo = TLogInInfo{}; }
    RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
};

TEST_F(Messages, LogInRetFillsLogInInfoInOrder) {
    // SESSIONID is in capitals while the other attributes are camel case, and its value must still
    // land in sessionId.
    TLogInXML reply(u(R"(<userLogonResponse companyId="C1" SESSIONID="S1" companyType="2" companyName="新华"
                          userId="U1" isAdmin="true"/>)"),
                    ErrorClass<TXMLErrorMessage>);
    // Seeded so that the last check can tell a field that was cleared from one that was skipped:
    // an attribute missing from the reply must overwrite the old value with an empty string.
    LogInInfo.isP2P = u("stale");
    ASSERT_TRUE(reply.LogInRet());
    EXPECT_EQ(LogInInfo.companyId, u("C1"));
    EXPECT_EQ(LogInInfo.sessionId, u("S1"));
    EXPECT_EQ(LogInInfo.companyType, u("2"));
    EXPECT_EQ(LogInInfo.companyName, u("新华"));
    EXPECT_EQ(LogInInfo.userId, u("U1"));
    EXPECT_EQ(LogInInfo.isAdmin, u("true"));
    EXPECT_EQ(LogInInfo.isP2P, u("")); // missing attribute
}

TEST_F(Messages, LogInRetWithoutRootLeavesLogInInfo) {
    LogInInfo.companyId = u("kept");
    // Neither text has a root element. Building the message must not throw, LogInRet must return
    // false, and the id set above must survive.
    for (const char* xml : {"", "<?xml version=\"1.0\"?>"}) {
        TLogInXML reply(u(xml), ErrorClass<TXMLErrorMessage>);
        EXPECT_FALSE(reply.LogInRet());
        EXPECT_EQ(LogInInfo.companyId, u("kept"));
    }
}

TEST_F(Messages, AreasSplitByCodeLength) {
    // The length of the trimmed code decides where an item goes: four characters make a province,
    // six a city, and any other length seen here is dropped. So " 1100 " and "1200" are provinces,
    // "110100" is a city and "11" appears nowhere.
    const TGetProvinceCityInfo reply(u(R"(<dictGetResponse><items>
        <item code=" 1100 " title=" 北京 "/><item code="110100" title="北京市"/><item code="11" title="x"/>
        <item code="1200" title="天津"/></items></dictGetResponse>)"),
                                     ErrorClass<TGetProvinceCityInfoErr>);
    // Titles and codes come back as parallel lists, so index 1 of pt and pc must describe the same
    // item, 天津 with 1200.
    QStringList pt, pc, ct, cc;
    EXPECT_TRUE(reply.GetProvinceLst(pt, pc, ct, cc));
    EXPECT_EQ(pt, QStringList({u("北京"), u("天津")}));
    EXPECT_EQ(pc, QStringList({u("1100"), u("1200")}));
    EXPECT_EQ(ct, QStringList({u("北京市")}));
    EXPECT_EQ(cc, QStringList({u("110100")}));

    // An empty items element, no items element and no document at all must each give false, not an
    // empty success.
    for (const char* xml : {"<r><items/></r>", "<r/>", ""}) {
        const TGetProvinceCityInfo empty(u(xml), ErrorClass<TGetProvinceCityInfoErr>);
        QStringList a, b, c, d;
        EXPECT_FALSE(empty.GetProvinceLst(a, b, c, d)) << xml;
    }
}

TEST_F(Messages, SmallRepliesCheckTheirRoot) {
    // The lambda's plain auto return type yields a copy, so the token outlives the temporary
    // message object, which is destroyed at the end of the return statement.
    auto token = [](const char* xml) {
        return TGetVerifyImgInfo(u(xml), ErrorClass<TGetVerifyImgInfoErr>).GetImgToken();
    };
    EXPECT_EQ(token("<imageVerifyImageGetResponse imageToken=\"t1\"/>"), u("t1"));
    EXPECT_EQ(token("<imageverifyimagegetresponse imageToken=\"t1\"/>"), u("")); // exact root name
    EXPECT_EQ(token("<error/>"), u(""));

    auto successful = [](const char* xml) {
        return TCommResponseInfo(u(xml), ErrorClass<TCommResponseInfoErr>).CheckSuccessful();
    };
    // Here both the root name and the value are compared without regard to case, unlike the exact
    // root name that the image token needs above.
    EXPECT_TRUE(successful("<response successful=\"true\"/>"));
    EXPECT_TRUE(successful("<RESPONSE successful=\"TRUE\"/>"));
    EXPECT_FALSE(successful("<response successful=\"false\"/>"));
    EXPECT_FALSE(successful("<other successful=\"true\"/>"));
    EXPECT_FALSE(successful(""));

    const TUpdateImgInfo img(u("<ImageUploadResponse imageId=\"i9\" url=\"http://x/y.jpg\"/>"),
                             ErrorClass<TUpdateImgInfoErr>);
    EXPECT_EQ(img.GetImgId(), u("i9"));
    EXPECT_EQ(img.GetImgUrl(), u("http://x/y.jpg"));
    // The attribute is present but the root is not ImageUploadResponse, so the root check must win
    // and the id stays empty.
    EXPECT_EQ(TUpdateImgInfo(u("<x imageId=\"i\"/>"), ErrorClass<TUpdateImgInfoErr>).GetImgId(), u(""));

    EXPECT_EQ(
        TFindPwdInfo(u("<passwordFindResponse email=\"a@b.c\"/>"), ErrorClass<TFindPwdInfoErr>).GetEmail(),
        u("a@b.c"));
    // Only the capital P differs from the call above, which is enough for the root to be refused.
    EXPECT_EQ(
        TFindPwdInfo(u("<PasswordFindResponse email=\"a@b.c\"/>"), ErrorClass<TFindPwdInfoErr>).GetEmail(),
        u(""));

    auto available = [](const char* xml) {
        return TCheckRegInfo(u(xml), ErrorClass<TCheckRegInfoErr>).CheckAvailableResponse();
    };
    // A root spelt Response passes and blanks around the value are ignored, yet the value itself
    // is case-sensitive, which is stricter than CheckSuccessful.
    EXPECT_TRUE(available("<Response successful=\" true \"/>"));
    EXPECT_FALSE(available("<response successful=\"TRUE\"/>")); // exactly "true"
    EXPECT_FALSE(available("<error/>"));
}

TEST_F(Messages, InviteCodeCompany) {
    const TCompanyXMLInfo reply(
        u(R"(<r><company companyId="C2" companyName="书店" companyType="2" province="11"
        city="1101" provinceStr="北京" cityStr="北京市" address="路1号" linkman="王" telephone="010-1" mobile="139"
        qq="88"/></r>)"),
        ErrorClass<TInPutInviteCodeErr>);
    TCompanyInfo c;
    // The reply carries nothing for extra, so a value put there by the caller has to survive the
    // fill.
    c.extra = u("form");
    reply.GetCompanyInfo(c);
    EXPECT_EQ(c.companyId, u("C2"));
    EXPECT_EQ(c.companyName, u("书店"));
    // There is no factory attribute in the reply; the flag is derived from companyType, and 2 sets
    // it.
    EXPECT_TRUE(c.IsFactory);
    EXPECT_EQ(c.provinceStr, u("北京"));
    EXPECT_EQ(c.cityStr, u("北京市"));
    EXPECT_EQ(c.telephone, u("010-1"));
    EXPECT_EQ(c.qq, u("88"));
    EXPECT_EQ(c.extra, u("form"));

    // Type 1 clears the flag, 2 sets it, and other values leave it as the caller had it. The
    // starting values are picked so that a change would show: type 3 starts true and stays true,
    // an empty type starts false and stays false.
    struct Case {
        const char* type;
        bool before;
        bool after;
    };
    for (const Case& k :
         {Case{"1", true, false}, Case{"2", false, true}, Case{"3", true, true}, Case{"", false, false}}) {
        TCompanyInfo info;
        info.IsFactory = k.before;
        TCompanyXMLInfo(u("<r><company companyType=\"%1\"/></r>").arg(u(k.type)),
                        ErrorClass<TInPutInviteCodeErr>)
            .GetCompanyInfo(info);
        EXPECT_EQ(info.IsFactory, k.after) << k.type;
    }
    // Without a company element the caller's record must be left alone, not blanked.
    TCompanyInfo untouched;
    untouched.companyName = u("same");
    TCompanyXMLInfo(u("<r/>"), ErrorClass<TInPutInviteCodeErr>).GetCompanyInfo(untouched);
    EXPECT_EQ(untouched.companyName, u("same"));
}

TEST_F(Messages, CompanyAddResponse) {
    struct Case {
        const char* xml;
        bool result;
        const char* id;
    };
    // The root name is matched without case and the id is trimmed, so " C9 " gives C9. When the
    // root matches, a blank or missing id means failure; a root of another name counts as success
    // but yields no id.
    const Case cases[] = {
        {"<companyAddResponse companyId=\" C9 \"/>", true, "C9"},
        {"<COMPANYADDRESPONSE companyId=\"C9\"/>", true, "C9"},
        {"<companyAddResponse companyId=\"  \"/>", false, ""},
        {"<companyAddResponse/>", false, ""},
        {"<otherResponse/>", true, ""},
        {"<error Code=\"1\" message=\"m\"/>", false, ""}, // an error reply is no success
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // One object serves both checks, and CompanyId is read after CheckCompanyAddResponse, so
        // it shows the id the check left behind.
        TCheckCompanyAddInfo reply(u(c.xml), ErrorClass<TCheckCompanyAddInfoErr>);
        EXPECT_EQ(reply.CheckCompanyAddResponse(), c.result) << c.xml;
        EXPECT_EQ(reply.CompanyId(), u(c.id)) << c.xml;
    }
    // None of the replies above, the error reply included, may have dispatched a message.
    EXPECT_TRUE(recorder->Entries().empty());
}

TEST_F(Messages, CompanyGetResponseFillsProfile) {
    TGetCompanyInfo reply(u(R"(<companyGetResponse><company companyId="C3" companyName="n" briefName="b"
        companyType="1" email="e" provinceStr="ps" cityStr="cs" province="p" city="c" address="a" linkman="l"
        telephone="t" mobile="m" fax="f" qq="q" postcode="pc" certType="2" inviteCode="ic" logoImageUrl="u">
        <description><![CDATA[<p>简介</p>]]></description></company></companyGetResponse>)"),
                          ErrorClass<TGetCompanyInfoErr>);
    // The check runs before Profile and CompanyId are read; if it fails, the ASSERT stops the
    // test, as the comparisons below would only add noise.
    ASSERT_TRUE(reply.CheckCompanyGetResponse());
    const TCompanyProfile& p = reply.Profile();
    EXPECT_EQ(reply.CompanyId(), u("C3"));
    // got and want are paired by index, so a new field needs an entry at the same place in both.
    // Every expected value is different, which exposes swapped fields: index 4 is provinceStr with
    // "ps" and index 6 is province with "p".
    const QString got[] = {p.companyName, p.briefName,  p.companyType, p.email,   p.provinceStr,
                           p.cityStr,     p.province,   p.city,        p.address, p.linkman,
                           p.telephone,   p.mobile,     p.fax,         p.qq,      p.postcode,
                           p.certType,    p.inviteCode, p.logoImageUrl};
    const char* want[] = {"n", "b", "1", "e", "ps", "cs", "p", "c",  "a",
                          "l", "t", "m", "f", "q",  "pc", "2", "ic", "u"};
    for (std::size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(got[i], u(want[i])) << i;
    // The CDATA section keeps the paragraph tags as text, so they must arrive unchanged and not as
    // child elements.
    EXPECT_EQ(p.description, u("<p>简介</p>"));

    // The id is required: a blank one is refused just like a missing company element, a root of
    // another name or empty text.
    for (const char* xml : {"<companyGetResponse><company companyId=\" \"/></companyGetResponse>",
                            "<companyGetResponse/>", "<other><company companyId=\"C\"/></other>", ""}) {
        TGetCompanyInfo none(u(xml), ErrorClass<TGetCompanyInfoErr>);
        EXPECT_FALSE(none.CheckCompanyGetResponse()) << xml;
    }
}

TEST_F(Messages, CompanySettings) {
    const TGetCompanySettingInfo reply(u("<companySettingGetResponse><companySetting showInvenType=\"1\" "
                                         "sortType=\"2\" invenShowLimit=\"30\"/>"
                                         "</companySettingGetResponse>"),
                                       ErrorClass<TGetCompanySettingInfoErr>);
    EXPECT_EQ(reply.GetShowInvenType(), u("1"));
    EXPECT_EQ(reply.GetSortType(), u("2"));
    // This accessor reads the attribute invenShowLimit, whose name differs from its own.
    EXPECT_EQ(reply.GetStockThresholdValue(), u("30"));
    // Only the case of the root's first letter is wrong, and that alone must hide the sortType
    // inside.
    const TGetCompanySettingInfo wrongCase(u("<CompanySettingGetResponse><companySetting sortType=\"2\"/>"
                                             "</CompanySettingGetResponse>"),
                                           ErrorClass<TGetCompanySettingInfoErr>);
    EXPECT_EQ(wrongCase.GetSortType(), u(""));
}

TEST_F(Messages, PartnerJointMessagesComeFromTheCarriedDocument) {
    // The list arrives escaped inside the reply; partner text inside it stays text.
    const TLoadPuttJointInfoXML reply(
        u("<mqGetResponse>&lt;mqs&gt;&lt;mq id=\"1\" content=\"a &amp;lt;b&amp;gt; &amp;amp; c\"/&gt;"
          "&lt;mq id=\"2\" content=\"x&amp;quot;/&amp;gt;&amp;lt;mq id=&amp;quot;forged\"/&gt;&lt;/mqs&gt;"
          "</mqGetResponse>"),
        ErrorClass<TXMLErrorMessage>);
    // The text is decoded twice. Parsing the reply turns &amp;lt; into &lt; inside the carried
    // document, and parsing that document turns &lt; into a plain < within the attribute value.
    ASSERT_TRUE(reply.IsSuccess());
    std::vector<QVXmlNode> list;
    reply.GetPuttJointInfo(list);
    // The second content tries to close its element and open another. A count of 3 would mean that
    // partner text had been read as markup.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].attribute(u"content"), u("a <b> & c"));
    EXPECT_EQ(list[1].attribute(u"content"), u("x\"/><mq id=\"forged"));
}

TEST_F(Messages, PartnerJointMessagesInPlainMarkupOrMissing) {
    // The list may also come as real child elements. The x element is not an mq and must not be
    // counted.
    const TLoadPuttJointInfoXML plain(u("<r><mqs><mq id=\"1\"/><mq id=\"2\"/><x/></mqs></r>"),
                                      ErrorClass<TXMLErrorMessage>);
    std::vector<QVXmlNode> list;
    plain.GetPuttJointInfo(list);
    EXPECT_EQ(list.size(), 2u);

    for (const char* xml : {"<r/>", "<r>just words</r>", "<error Code=\"1\" message=\"m\"/>", ""}) {
        // Non-empty text in the root is taken as a carried document and parsed in the constructor,
        // so plain words throw there before any list can be asked for. The other replies hold no
        // such text and give an empty list.
        if (QString(u(xml)).contains(u("just"))) {
            EXPECT_THROW(TLoadPuttJointInfoXML(u(xml), ErrorClass<TXMLErrorMessage>), EXmlParseError);
            continue;
        }
        const TLoadPuttJointInfoXML none(u(xml), ErrorClass<TXMLErrorMessage>);
        std::vector<QVXmlNode> empty;
        none.GetPuttJointInfo(empty);
        EXPECT_TRUE(empty.empty()) << xml;
    }
    // Unescaped, the carried text is <mqs><mq, which breaks off inside a tag, so the constructor
    // must throw instead of giving a partial list.
    EXPECT_THROW(TLoadPuttJointInfoXML(u("<r>&lt;mqs&gt;&lt;mq</r>"), ErrorClass<TXMLErrorMessage>),
                 EXmlParseError);
}

// googletest creates a new fixture object per test, so each test gets its own directory, which
// QTemporaryDir removes when the object is destroyed.
class ParamFile : public ::testing::Test {
protected:
    // Replaces the file and returns its path. The local QFile is closed by its destructor on
    // return, so the content is on disk before the caller opens it.
    QString write(const QString& content) {
        const QString path = dir.path() + u("/ComParam.xml");
        QFile f(path);
        // An ASSERT would not compile here, because it expands to a return without a value and
        // this function returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // toLatin1 cannot keep characters beyond Latin-1, so pass encoded or plain ASCII text
        // only.
        f.write(content.toLatin1());
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ParamFile, PageSize) {
    struct Case {
        const char* xml;
        const char* size;
    };
    // Element and attribute names match in any case. A PXPage element with size 0 or no size gives
    // an empty string, while a missing PXPage element gives the default 20; the two outcomes must
    // not be merged.
    const Case cases[] = {
        {"<root><Param><FileName><PXPage PageSize=\"50\"/></FileName></Param></root>", "50"},
        {"<root><param><filename><pxpage pagesize=\"50\"/></filename></param></root>", "50"},
        {"<root><Param><FileName><PXPage PageSize=\"0\"/></FileName></Param></root>", ""},
        {"<root><Param><FileName><PXPage/></FileName></Param></root>", ""},
        {"<root><Param><FileName/></Param></root>", "20"},
        {"<root/>", "20"},
    };
    for (const Case& c : cases) {
        // Blanks before the encoded text and a line end after it must not disturb decoding.
        const QString path = write(u("  ") + Enc(u(c.xml)) + u("\r\n"));
        EXPECT_EQ(TParamXMLInfo(path).GetPxPageSize(), u(c.size)) << c.xml;
    }
}

TEST_F(ParamFile, MissingOrDamagedFileGivesTheDefault) {
    // Three stages fail in turn: no such file, content that cannot be decoded, and content that
    // decodes to XML broken off after Param. Each has to end in the default without an exception.
    EXPECT_EQ(TParamXMLInfo(dir.path() + u("\\Param\\ComParam.xml")).GetPxPageSize(), u("20"));
    EXPECT_EQ(TParamXMLInfo(write(u("ZZ-not-hex"))).GetPxPageSize(), u("20"));
    EXPECT_EQ(TParamXMLInfo(write(Enc(u("<root><Param>")))).GetPxPageSize(), u("20"));
}

TEST_F(ParamFile, WindowsSeparatorsInTheNameAreFollowed) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(u("Param")));
    QFile f(dir.path() + u("/Param/ComParam.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Enc(u("<r><Param><FileName><PXPage PageSize=\"7\"/></FileName></Param></r>")).toLatin1());
    // Unlike in write(), the QFile is still in scope when the file is read, so it must be closed
    // here to flush its buffer.
    f.close();
    // The file was created with forward slashes and is opened with backslashes, so reading 7 and
    // not the default 20 proves the name was converted.
    EXPECT_EQ(TParamXMLInfo(dir.path() + u("\\Param\\ComParam.xml")).GetPxPageSize(), u("7"));
}

// Builds a menu reply in the order given. The pair {"01", "3"} becomes code 01, name n01, url
// frm01 and orderNo 3; the functions F1 and F2 are added regardless of the menus.
QString menuReply(std::initializer_list<std::pair<const char*, const char*>> codeAndOrder) {
    QString xml = u("<privilegeSetGetResponse><menus>");
    for (const auto& [code, order] : codeAndOrder)
        xml += u("<menu code=\"%1\" name=\"n%1\" type=\"t\" url=\"frm%1\" orderNo=\"%2\" params=\"\"/>")
                   .arg(u(code), u(order));
    return xml + u("</menus><functions><function code=\"F1\"/><function code=\"F2\"/></functions>"
                   "</privilegeSetGetResponse>");
}

// Keeps list order, so a menu can be compared with an expected sequence in one step.
QStringList keys(const TMenuNodeList& list) {
    QStringList result;
    for (const auto& [key, node] : list)
        result << key;
    return result;
}

TEST_F(Messages, MenuDisplayOrder) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> menus;
        QStringList order;
    };
    // Two-character codes are top entries sorted by orderNo, and longer codes follow the top entry
    // whose code they start with. In the first case 02 (order 1) comes before 01 (order 3), each
    // with its child behind it. 0301 is left out for want of an 03, and AB01 finds ab because case
    // is ignored.
    const Case cases[] = {
        {{{"01", "3"}, {"02", "1"}, {"0201", "2"}, {"0101", "4"}}, {"02", "0201", "01", "0101"}},
        {{{"01", "9"}, {"02", "10"}}, {"02", "01"}}, // orderNo sorts as text
        {{{"01", "1"}, {"0102", "3"}, {"0101", "2"}, {"0301", "0"}}, {"01", "0101", "0102"}},
        {{{"ab", "1"}, {"AB01", "2"}}, {"ab", "AB01"}},
    };
    for (const Case& c : cases) {
        const TLoadMenuInfoXML reply(menuReply(c.menus), ErrorClass<TXMLErrorMessage>);
        TMenuNodeList menu, urls;
        QStringList functions;
        reply.GetMenuInfoEx(menu, urls, functions);
        EXPECT_EQ(keys(menu), c.order);
        EXPECT_EQ(urls.size(), c.menus.size()); // every entry, also those under no top entry
        EXPECT_EQ(functions, QStringList({u("F1"), u("F2")}));
    }
}

TEST_F(Messages, MenuNodesInDocumentOrderShareTheirObjects) {
    const TLoadMenuInfoXML reply(menuReply({{"0101", "2"}, {"01", "1"}}), ErrorClass<TXMLErrorMessage>);
    TMenuNodeList menu, urls;
    QStringList functions;
    reply.GetMenuInfo(menu, urls, functions);
    // GetMenuInfo does no sorting or grouping, so the child 0101 stays ahead of 01 although its
    // orderNo is higher.
    EXPECT_EQ(keys(menu), QStringList({u("0101"), u("01")}));
    EXPECT_EQ(keys(urls), QStringList({u("frm0101"), u("frm01")}));
    // Both lists must point to the same node, so a change made through one is seen through the
    // other.
    EXPECT_EQ(menu[0].second, urls[0].second);
    EXPECT_EQ(menu[1].second->name, u("n01"));
    EXPECT_EQ(menu[1].second->orderNo, u("1"));

    // The function list is read only along with menus: F is present in this reply, yet f2 must
    // stay empty.
    const TLoadMenuInfoXML noMenus(u("<r><functions><function code=\"F\"/></functions></r>"),
                                   ErrorClass<TXMLErrorMessage>);
    TMenuNodeList m2, u2;
    QStringList f2;
    noMenus.GetMenuInfoEx(m2, u2, f2);
    EXPECT_TRUE(m2.empty());
    EXPECT_TRUE(u2.empty());
    EXPECT_TRUE(f2.empty());
}

} // namespace
} // namespace tessaro
