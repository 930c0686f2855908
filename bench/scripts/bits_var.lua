local function hash(h, k)
  local t = (k * 31 + 7) & 65535
  h = ((h << 5) ~ (h >> 3)) ~ t
  h = h & 16777215
  if h & 1 == 1 then h = h ~ 40503 end
  return h
end
local h, s = 5, 0
for i = 1, 400000 do
  h = hash(h, i)
  s = (s + h) & 1048575
end
print(h .. ' ' .. s)
