#pragma once

#include <string>

#include "Device/Command/Response.h"
#include "Device/ProductType.h"
#include "Protocol/Connection/Facade.h"

// Where a device's id comes from. Identification and hardware discovery must agree on it, or a device that returns is
// taken for a new one.
namespace zelmar::device {

// The property that holds the id of the product.
std::string IdPropertyOf(ProductType product);

// The id of another vendor's camera on USB, which has no such property: its serial, and its name in parentheses.
std::wstring GenericCameraId(const protocol::connection::Facade& usb);

// The text of a successful response; otherwise empty.
std::wstring IdentifierIn(const command::Response& response);

}  // namespace zelmar::device
