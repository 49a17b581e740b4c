#pragma once

#include "CommonSearchCondition.h"
#include "Dataset.h"
#include "forms/fmNormalForm.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tessaro {

class TMangerSelectCheckBoxContainer;

/// The client picker of a subscription sheet: the logged-in user's platform clients as check boxes,
/// filtered by name, province and city. Clients ticked earlier stay ticked when a search does not list
/// them.
class TfrmSelectClientByNetEx : public TfrmNormalForm {
public:
    explicit TfrmSelectClientByNetEx(QWidget* AOwner = nullptr);
    ~TfrmSelectClientByNetEx() override;

    void FormShow() override;
    void FormDestroy() override;

    /// Set by the opener: the clients chosen so far (ids and names of equal indexes).
    QStringList PresetIds, PresetNames;
    /// Read by the opener after modal result 6.
    QStringList ResultIds, ResultNames;

    void tmrGetDataTimer();
    void cxcbbProvincePropertiesChange();
    void btnSearchClick();
    void SearchData();
    void CreateCheckBoxEx();
    void cxchkAllClick();
    void btnSearchOkClick();
    void btnCancelClick();

    const TCompanySearchCondition& Condition() const { return FCondition; }
    TMangerSelectCheckBoxContainer& Container() const { return *FContainer; }

    QLineEdit* cxedtClientName = nullptr;
    QComboBox* cxcbbProvince = nullptr;
    QComboBox* cxcbbCity = nullptr;
    QPushButton* btnSearch = nullptr;
    QScrollArea* scrClient = nullptr;
    QCheckBox* cxchkAll = nullptr;
    QPushButton* btnSearchOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer tmrGetData;

private:
    TCompanySearchCondition FCondition;
    QStringList FProvinceNames, FProvinceCodes, FCityNames, FCityCodes;
    QStringList FShownCityNames, FShownCityCodes;
    std::unique_ptr<Dataset> FClients;
    std::unique_ptr<TMangerSelectCheckBoxContainer> FContainer;
};

extern QPointer<TfrmSelectClientByNetEx> frmSelectClientByNetEx;

/// Shows the picker modally with the clients chosen so far; on modal result 6 the lists hold the ticked
/// clients.
int OpenSelectClientByNetEx(QWidget* AParent, QStringList& AIds, QStringList& ANames);

} // namespace tessaro
