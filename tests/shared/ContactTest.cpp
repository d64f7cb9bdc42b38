/*
 * Checks that a contact stores its text properties and builds two composite texts from them. Each
 * test fills a fresh clsContact through setters, then compares what the getters return. Name() and
 * Telephone() are computed from several parts, so their tests vary which parts are empty.
 */
#include <gtest/gtest.h>

#include "shared/Contact.h"

namespace cv {
namespace {

// A title is followed by a dot without a blank, a forename by a blank, and the surname by nothing.
// An empty part drops its separator too, but a forename alone keeps its blank: "John" gives "John
// ".
TEST(Contact, NameJoinsTheGivenParts) {
    struct Case {
        const char* title;
        const char* foreName;
        const char* surName;
        const char* name;
    } cases[] = {
        {"Mr", "John", "Smith", "Mr.John Smith"},
        {"", "John", "Smith", "John Smith"},
        {"Mr", "", "Smith", "Mr.Smith"},
        {"", "", "Smith", "Smith"},
        {"", "John", "", "John "},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        clsContact contact;
        contact.Title(c.title);
        contact.ForeName(c.foreName);
        contact.SurName(c.surName);
        EXPECT_EQ(contact.Name(), c.name) << c.title << '|' << c.foreName << '|' << c.surName;
    }
}

TEST(Contact, TelephoneRunsThePartsTogetherWithAnOptionalExtension) {
    clsContact contact;
    EXPECT_EQ(contact.Telephone(), "");
    contact.Tel_InternationalCode("1");
    contact.Tel_NationalTelCode("2");
    contact.Tel_LocalTelNo("3");
    EXPECT_EQ(contact.Telephone(), "123");
    // Only a filled extension brings in the " Ext." text, so "123" becomes "123 Ext.4".
    contact.Tel_ExtensionNo("4");
    EXPECT_EQ(contact.Telephone(), "123 Ext.4");
    EXPECT_EQ(contact.Tel_InternationalCode(), "1");
}

TEST(Contact, EveryPropertyKeepsItsOwnValue) {
    clsContact contact;
    // Each setter writes a distinct value, so a setter wired to the wrong member shows.
    contact.EmailAddress("e");
    contact.SAON("Flat 2");
    contact.PAON("10");
    contact.StreetDescription("High Street");
    contact.Town("t");
    contact.Locality("l");
    contact.County("c");
    contact.PostTown("pt");
    contact.PostCode("AB1 2CD");
    contact.PreferredContactMedium("Carrier pigeon");
    contact.Tel_InternationalCode("+44");
    contact.Tel_NationalTelCode("020");
    contact.Tel_LocalTelNo("7946 0000");
    contact.Tel_ExtensionNo("12");
    EXPECT_EQ(contact.EmailAddress(), "e");
    EXPECT_EQ(contact.SAON(), "Flat 2");
    EXPECT_EQ(contact.PAON(), "10");
    EXPECT_EQ(contact.StreetDescription(), "High Street");
    EXPECT_EQ(contact.Town(), "t");
    EXPECT_EQ(contact.Locality(), "l");
    EXPECT_EQ(contact.County(), "c");
    EXPECT_EQ(contact.PostTown(), "pt");
    EXPECT_EQ(contact.PostCode(), "AB1 2CD");
    EXPECT_EQ(contact.PreferredContactMedium(), "Carrier pigeon");
    EXPECT_EQ(contact.Tel_InternationalCode(), "+44");
    EXPECT_EQ(contact.Tel_NationalTelCode(), "020");
    EXPECT_EQ(contact.Tel_LocalTelNo(), "7946 0000");
    EXPECT_EQ(contact.Tel_ExtensionNo(), "12");
    // Title, forename and surname were not set here, so both stay empty unless another setter
    // writes into them.
    EXPECT_EQ(contact.Title(), "");
    EXPECT_EQ(contact.Name(), "");
}

}  // namespace
}  // namespace cv
