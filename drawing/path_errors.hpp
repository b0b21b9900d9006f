#pragma once
namespace drawing {

// Reports the error code a command left in IoErrorCode.
void ShowPathError();

}  // namespace drawing
