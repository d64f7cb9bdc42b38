/*
 * Joins the stored parts of a name or telephone number, where an empty title, forename or
 * extension takes its separator with it.
 */
#include "shared/Contact.h"

namespace cv {

std::string clsContact::Name() const {
    std::string name;
    if (!title_.empty()) name += title_ + ".";
    if (!foreName_.empty()) name += foreName_ + " ";
    return name + surName_;
}

std::string clsContact::Telephone() const {
    std::string number = telInternationalCode_ + telNationalTelCode_ + telLocalTelNo_;
    if (!telExtensionNo_.empty()) number += " Ext." + telExtensionNo_;
    return number;
}

}  // namespace cv
