#pragma once

#include <string>

namespace cv {

// One person's contact details: name parts, e-mail, a postal address in the elements of the
// British addressing standard (secondary and primary addressable object names, street, locality,
// town, county, post town, post code), a telephone number in four parts and the preferred contact
// medium. Every property reads back what was written; only the full name and the full telephone
// number are composed. Nothing is checked or stored elsewhere.
class clsContact {
public:
    // "Mr.John Smith": the title with a full stop, the forename with a space, then the surname.
    std::string Name() const;

    void Title(std::string v_strTitle) { title_ = std::move(v_strTitle); }
    const std::string& Title() const { return title_; }
    void ForeName(std::string v_strForName) { foreName_ = std::move(v_strForName); }
    const std::string& ForeName() const { return foreName_; }
    void SurName(std::string v_strSurName) { surName_ = std::move(v_strSurName); }
    const std::string& SurName() const { return surName_; }
    void EmailAddress(std::string v_strEmailAddress) {
        emailAddress_ = std::move(v_strEmailAddress);
    }
    const std::string& EmailAddress() const { return emailAddress_; }

    void SAON(std::string v_strValue) { saon_ = std::move(v_strValue); }
    const std::string& SAON() const { return saon_; }
    void PAON(std::string v_strValue) { paon_ = std::move(v_strValue); }
    const std::string& PAON() const { return paon_; }
    void StreetDescription(std::string v_strValue) { streetDescription_ = std::move(v_strValue); }
    const std::string& StreetDescription() const { return streetDescription_; }
    void Town(std::string v_strValue) { town_ = std::move(v_strValue); }
    const std::string& Town() const { return town_; }
    void Locality(std::string v_strValue) { locality_ = std::move(v_strValue); }
    const std::string& Locality() const { return locality_; }
    void County(std::string v_strValue) { county_ = std::move(v_strValue); }
    const std::string& County() const { return county_; }
    void PostTown(std::string v_strValue) { postTown_ = std::move(v_strValue); }
    const std::string& PostTown() const { return postTown_; }
    void PostCode(std::string v_strValue) { postCode_ = std::move(v_strValue); }
    const std::string& PostCode() const { return postCode_; }

    void Tel_InternationalCode(std::string v_strValue) {
        telInternationalCode_ = std::move(v_strValue);
    }
    const std::string& Tel_InternationalCode() const { return telInternationalCode_; }
    void Tel_NationalTelCode(std::string v_strValue) {
        telNationalTelCode_ = std::move(v_strValue);
    }
    const std::string& Tel_NationalTelCode() const { return telNationalTelCode_; }
    void Tel_LocalTelNo(std::string v_strValue) { telLocalTelNo_ = std::move(v_strValue); }
    const std::string& Tel_LocalTelNo() const { return telLocalTelNo_; }
    void Tel_ExtensionNo(std::string v_strValue) { telExtensionNo_ = std::move(v_strValue); }
    const std::string& Tel_ExtensionNo() const { return telExtensionNo_; }

    // The three number parts run together, then " Ext." and the extension when there is one.
    std::string Telephone() const;

    // Free text: no list of media is defined.
    void PreferredContactMedium(std::string v_strValue) {
        preferredContactMedium_ = std::move(v_strValue);
    }
    const std::string& PreferredContactMedium() const { return preferredContactMedium_; }

private:
    std::string title_;
    std::string foreName_;
    std::string surName_;
    std::string emailAddress_;
    std::string saon_;
    std::string paon_;
    std::string streetDescription_;
    std::string town_;
    std::string locality_;
    std::string county_;
    std::string postTown_;
    std::string postCode_;
    std::string preferredContactMedium_;
    std::string telInternationalCode_;
    std::string telNationalTelCode_;
    std::string telLocalTelNo_;
    std::string telExtensionNo_;
};

}  // namespace cv
