#pragma once
// What a program that converts values (the driver, the converter tests) calls once at start-up, before it
// builds its first converter factory: the fill functions of this library become the defaults of every
// factory (RegisterDefaultConverterTableFillers).

namespace Velmo::Support
{
void InstallConverterTableFillers() noexcept;
} // namespace Velmo::Support
