local names = {}
local n, seed, check = 1500, 12345, 0
for round = 1, 4 do
  for i = 0, n - 1 do
    seed = (seed * 1103515245 + 12345) % 2147483648
    names[i] = 'key' .. tostring(seed % 100000)
  end
  for i = 1, n - 1 do
    local t = names[i]
    local j = i - 1
    while j >= 0 and names[j] > t do
      names[j + 1] = names[j]
      j = j - 1
    end
    names[j + 1] = t
  end
  for i = 1, n - 1 do
    if names[i - 1] > names[i] then check = check + 1 end
  end
end
print(check .. ' ' .. names[0] .. ' ' .. names[n // 2] .. ' ' .. names[n - 1])
