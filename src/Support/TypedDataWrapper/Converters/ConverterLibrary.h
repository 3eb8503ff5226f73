#pragma once
// What a program that converts values (the driver, the converter tests) calls once at start-up, before it
// builds its first converter factory: the fill functions of this library (single-value and column-wise)
// become the defaults of every factory (RegisterDefaultConverterTableFillers).

namespace Velmo::Support
{
void InstallConverterTableFillers() noexcept;
} // namespace Velmo::Support
