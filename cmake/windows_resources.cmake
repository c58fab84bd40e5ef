# The Windows program's embedded resources (version information and the
# application manifest). Included for Windows builds only.
