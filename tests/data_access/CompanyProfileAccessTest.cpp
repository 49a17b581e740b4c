/*
 * Tests registering, reading and updating a company profile through a simulated router. A canned
 * reply is set for the router method, the access object is called, and the result is checked
 * together with the parameters that were recorded. The registration is read from the query and
 * compared as a sorted set, while the update is read from the form and compared in sending order.
 * Both use the fixture's filled profile, so a parameter that is sent empty or left out is a choice
 * of the call and not a lack of data.
 */
#include "AccessTestSupport.h"
#include "company/CompanyInfoAccessUtils.h"

namespace tessaro::test {
namespace {

// The call's own parameters, in the order they were sent.
QStringList ownNames(const TNamedValues& AValues) {
    // Names that belong to the router protocol and not to a single call. Anything else stays in
    // the result, so an unexpected extra parameter makes a comparison fail.
    static const QStringList system = {"appKey", "v", "method", "sessionId", "msgFormat", "sign"};
    QStringList names;
    for (const auto& [name, value] : AValues)
        if (!system.contains(name))
            names << name;
    return names;
}

// Only the id varies, which lets a test answer with a company other than the one asked for. The id
// is pasted in unescaped, so it must be plain text. The description is a child element, unlike the
// other values, which are attributes.
QString companyReply(const QString& id) {
    return "<companyGetResponse><company companyId=\"" + id +
           "\" companyName=\"新华书店\" briefName=\"新华\" companyType=\"3\" email=\"x@y.cn\" "
           "provinceStr=\"江苏\" "
           "cityStr=\"南京\" province=\"3201\" city=\"320102\" address=\"中山路1号\" linkman=\"王五\" "
           "telephone=\"025-1\" "
           "mobile=\"139\" fax=\"025-2\" qq=\"12345\" postcode=\"210000\" certType=\"2\" inviteCode=\"INV9\">"
           "<description>老店</description></company></companyGetResponse>";
}

class CompanyProfileAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        if (IsSkipped())
            return;
        profile.companyName = "博库书城";
        profile.briefName = "博库";
        profile.companyType = "3";
        profile.province = "3301";
        profile.city = "330101";
        profile.provinceStr = "浙江";
        profile.address = "文三路";
        profile.linkman = "赵六";
        // The text after the semicolon looks like a parameter of its own. If it were not encoded,
        // the request could carry a fax of 0 in place of 0571-2.
        profile.telephone = "0571-1;fax=0";
        profile.fax = "0571-2";
        profile.postcode = "310000";
        profile.description = "连锁";
        profile.certType = "1";
        profile.email = "a@b.cn";
        profile.mobile = "138";
        profile.qq = "678";
        profile.inviteCode = "INV1";
    }
    // Registers the fixture's profile with fixed account data. The second argument is the value
    // that must not turn up in the traces.
    TEnumAddCompanyRet add() const {
        return access.DoAddCompany("bokuadmin", "5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8", "AB12", "TOKEN-1",
                                   profile);
    }

    TCompanyInfoAccess access;
    TCompanyInfoStruct profile;
};

// The router signs and sends its parameters sorted by name, so the wire shows the set, not the order.
TEST_F(CompanyProfileAccessTest, TheRegistrationSendsItsSeventeenParameters) {
    sim().sim.setRouterReply("company.add", "<companyAddResponse companyId=\"NEW1\"/>");
    EXPECT_EQ(add(), TEnumAddCompanyRet::RetSuccess);
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.Problem, "");
    // The profile also has a brief name, a postcode, a certificate type and a province name, but
    // none of them is among the seventeen.
    QStringList expected = {"userName",         "password",  "email",   "companyName", "companyType",
                            "province",         "city",      "address", "linkman",     "telephone",
                            "mobile",           "fax",       "qq",      "description", "verifyImageCode",
                            "verifyImageToken", "couponCode"};
    expected.sort();
    EXPECT_EQ(ownNames(request.Query), expected);
    EXPECT_EQ(request.value("telephone"), "0571-1;fax=0");
    EXPECT_EQ(request.value("fax"), "0571-2");
    // The profile holds the invite code INV1, yet the coupon code is sent empty, so the two are
    // not linked.
    EXPECT_EQ(request.value("couponCode"), "");
    EXPECT_EQ(request.value("verifyImageToken"), "TOKEN-1");
    EXPECT_FALSE(sim().traces().contains("5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8"));
}

TEST_F(CompanyProfileAccessTest, TheOutcomeOfARegistrationFollowsTheReply) {
    // Builds an error reply with one sub-error. The outer code stays 40, so the outcome can depend
    // on the sub-error code alone.
    const auto subError = [](const QString& code) {
        return "<error code=\"40\" message=\"校验失败\"><subErrors><subError code=\"" + code +
               "\" message=\"m\"/></subErrors></error>";
    };
    // The company id is trimmed first, so " C1 " is a success and a lone blank counts as no id and
    // gives RetDefault. A reply with another root succeeds without an id. Among the errors,
    // INVALID_IMAGE_CODE is recognised in either case, and the other rejection becomes
    // RetCheckError.
    const struct {
        const char* name;
        QString reply;
        TEnumAddCompanyRet result;
    } cases[] = {
        {"created", "<companyAddResponse companyId=\" C1 \"/>", TEnumAddCompanyRet::RetSuccess},
        {"no company id", "<companyAddResponse companyId=\" \"/>", TEnumAddCompanyRet::RetDefault},
        {"another root", "<response successful=\"true\"/>", TEnumAddCompanyRet::RetSuccess},
        {"wrong picture code", subError("isv.company-add-service-error:INVALID_IMAGE_CODE"),
         TEnumAddCompanyRet::RetInvalidImgCode},
        {"picture code in other case", subError("ISV.company-add-service-error:invalid_image_code"),
         TEnumAddCompanyRet::RetInvalidImgCode},
        {"other data rejected", subError("isv.company-add-service-error:DUPLICATE_NAME"),
         TEnumAddCompanyRet::RetCheckError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim().sim.setRouterReply("company.add", c.reply);
        EXPECT_EQ(add(), c.result);
    }
    // Comes last because the flag stays off for the rest of the test. With no reply to judge, the
    // result is RetDefault.
    FInternetState = false;
    EXPECT_EQ(add(), TEnumAddCompanyRet::RetDefault);
}

// Reading needs a non-empty id and a reply about that same company. The empty id is turned down
// before a request is made, which the count of 0 shows.
TEST_F(CompanyProfileAccessTest, AProfileIsReadOnlyForTheCompanyAskedFor) {
    TCompanyInfoStruct read;
    read.extra1 = "表单";
    EXPECT_FALSE(access.DoGetCompany("", read));
    EXPECT_EQ(sim().sim.requestCount(), 0);

    sim().sim.setRouterReply("company.get", companyReply("OTHER"));
    EXPECT_FALSE(access.DoGetCompany("C9", read));
    // The reply did carry a company name, so the id has to be compared before anything is copied
    // into the struct.
    EXPECT_EQ(read.companyName, "");

    sim().sim.setRouterReply("company.get", companyReply("C9"));
    ASSERT_TRUE(access.DoGetCompany("C9", read));
    EXPECT_EQ(sim().sim.lastRequest().value("companyId"), "C9");
    EXPECT_EQ(read.companyName, "新华书店");
    EXPECT_EQ(read.briefName, "新华");
    EXPECT_EQ(read.cityStr, "南京");
    EXPECT_EQ(read.description, "老店");
    EXPECT_EQ(read.certType, "2");
    EXPECT_EQ(read.inviteCode, "INV9");
    // The reply has no such value. It was set before the call and survives, so reading fills
    // single members and does not replace the whole struct.
    EXPECT_EQ(read.extra1, "表单");

    // The ids are compared with regard to case: c9 does not answer a request for C9.
    sim().sim.setRouterReply("company.get", companyReply("c9"));
    TCompanyInfoStruct untouched;
    EXPECT_FALSE(access.DoGetCompany("C9", untouched));
}

// The company type, certificate type and province name are filled in the profile but are not sent.
// The list is not sorted here, so a change in the order of the form fields fails the test too.
TEST_F(CompanyProfileAccessTest, AnUpdateSendsExactlyTheFourteenEditableFields) {
    sim().sim.setRouterReply("company.update", "<response successful=\"true\"/>");
    EXPECT_TRUE(access.DoUpdateCompany(profile));
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.Problem, "");
    EXPECT_EQ(ownNames(request.Form),
              QStringList({"companyName", "briefName", "email", "province", "city", "address", "postcode",
                           "linkman", "telephone", "mobile", "fax", "qq", "inviteCode", "description"}));
    EXPECT_EQ(request.value("telephone"), "0571-1;fax=0");
    EXPECT_EQ(request.value("fax"), "0571-2");

    sim().sim.setRouterReply("company.update", "<response successful=\"false\"/>");
    EXPECT_FALSE(access.DoUpdateCompany(profile));
}

} // namespace
} // namespace tessaro::test
