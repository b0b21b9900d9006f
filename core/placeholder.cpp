// placeholder until the folder's first module lands
