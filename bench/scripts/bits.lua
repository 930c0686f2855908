local function mix(h, k)
  h = (h ~ k) & 16777215
  h = h ~ ((h << 7) & 16777215)
  h = h ~ (h >> 9)
  return h ~ ((h << 3) & 16777215)
end
local h = 1
for i = 1, 400000 do
  h = mix(h, i)
end
print(h)
