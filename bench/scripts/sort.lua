local keys, names = {}, {}
local function sort(lo, hi)
  local i, j = lo, hi
  local pivot = keys[(lo + hi) // 2]
  repeat
    while keys[i] < pivot do i = i + 1 end
    while keys[j] > pivot do j = j - 1 end
    if i <= j then
      keys[i], keys[j] = keys[j], keys[i]
      names[i], names[j] = names[j], names[i]
      i = i + 1
      j = j - 1
    end
  until i > j
  if lo < j then sort(lo, j) end
  if i < hi then sort(i, hi) end
end
local n = 20000
local seed = 12345
for i = 0, n - 1 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  keys[i] = seed // 1024
  names[i] = 'n' .. tostring(seed % 1000)
end
sort(0, n - 1)
local check = 0
for i = 1, n - 1 do
  if keys[i - 1] > keys[i] then check = check + 1 end
end
print(check .. ' ' .. keys[0] .. ' ' .. keys[n // 2] .. ' ' .. names[n - 1])
