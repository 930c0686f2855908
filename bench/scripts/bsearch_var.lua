local words = {}
local n = 5000
for i = 0, n - 1 do words[i] = tostring(100000 + i * 3) end
local found = 0
for j = 1, 20000 do
  local key = tostring(100001 + j * 7919 % 15000)
  local lo, hi = 0, n - 1
  while lo <= hi do
    local mid = (lo + hi) // 2
    if words[mid] == key then
      found = found + 1
      lo = hi + 1
    elseif words[mid] < key then
      lo = mid + 1
    else
      hi = mid - 1
    end
  end
end
print(found)
