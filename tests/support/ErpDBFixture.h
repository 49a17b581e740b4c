#pragma once

#include "Definition.h"
#include "LocalDBFixture.h"
#include "TestDatabase.h"
#include "platform/uClientComUtils.h"

#include <QString>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <string>

namespace tessaro::test {

/// The link globals of station "01": operator "0002", store "0101".
inline void UseErpStation() {
    Station = "01";
    OpID = "0002";
    StockCode = "0101";
}

/// The edition globals as the edition detection sets them for the edition.
inline void UseErpEditionGlobals(const ErpEdition& AEdition) {
    InternalVersion = AEdition.internalEdition;
    ERPVersion = AEdition.editionNo;
    IsLowVersion = AEdition.lowVersion;
    if (*AEdition.versionSerial)
        VersionSerial = AEdition.versionSerial;
}

/// A fresh database with the local schema, the ERP schema with its procedures and sample rows, a live
/// pool, the link globals of station "01" (operator "0002", store "0101") and an ERP edition. The
/// link and edition globals are restored afterwards.
class ErpDBFixture : public LocalDBFixture {
protected:
    /// The edition a test starts under.
    virtual ErpEdition StartEdition() const { return ErpEditions::General; }

    void SetUp() override {
        m_saved = Saved::Take();
        LocalDBFixture::SetUp();
        if (IsSkipped())
            return;
        m_db->loadErpSchema();
        m_db->loadErpSampleData();
        UseErpStation();
        UseEdition(StartEdition());
    }
    void TearDown() override {
        m_saved.Restore();
        LocalDBFixture::TearDown();
    }

    /// Stores the edition as the ERP's newest and sets the edition globals as its detection does.
    void UseEdition(const ErpEdition& AEdition) {
        m_db->setErpEdition(AEdition.internalEdition, AEdition.editionNo);
        UseErpEditionGlobals(AEdition);
    }

    /// Runs a statement through the access layer.
    static void Exec(const QString& ASql, const TSqlParams& AParams = {}) { DBAccess->ExcSql(ASql, AParams); }
    /// The first value of a query through the access layer, as text; empty for no row.
    static QString Value(const QString& ASql, const TSqlParams& AParams = {}) {
        const auto set = DBAccess->OpenDataSet(ASql, AParams);
        if (set->IsEmpty())
            return {};
        set->First();
        return set->Fields(0).AsString();
    }
    /// The first column of the first row of a query run directly; empty for no row or NULL.
    std::string Scalar(const std::string& ASql) const {
        soci::session session(soci::postgresql, m_db->connectionString());
        std::string value;
        soci::indicator indicator = soci::i_null;
        session << ASql, soci::into(value, indicator);
        return session.got_data() && indicator == soci::i_ok ? value : std::string();
    }

private:
    struct Saved {
        QString station, opID, stockCode, erpVersion, internalVersion, versionSerial, envirVersion,
            envirSerial;
        bool lowVersion = false;

        static Saved Take() {
            return {Station,
                    OpID,
                    StockCode,
                    ERPVersion,
                    InternalVersion,
                    VersionSerial,
                    UserEnvir.ERPVersion,
                    UserEnvir.ERPVersionSerial,
                    IsLowVersion};
        }
        void Restore() const {
            Station = station;
            OpID = opID;
            StockCode = stockCode;
            ERPVersion = erpVersion;
            InternalVersion = internalVersion;
            VersionSerial = versionSerial;
            UserEnvir.ERPVersion = envirVersion;
            UserEnvir.ERPVersionSerial = envirSerial;
            IsLowVersion = lowVersion;
        }
    };
    Saved m_saved;
};

} // namespace tessaro::test
