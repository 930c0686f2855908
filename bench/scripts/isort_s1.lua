local function work(n, rounds)
  local a = {}
  local seed, check = 777, 0
  for round = 1, rounds do
    for i = 0, n - 1 do
      seed = (seed * 1103515245 + 12345) % 2147483648
      a[i] = 'w' .. tostring(seed // 1000)
    end
    for i = 1, n - 1 do
      local key = a[i]
      local j = i - 1
      while j >= 0 and a[j] > key do
        a[j + 1] = a[j]
        j = j - 1
      end
      a[j + 1] = key
    end
    check = (check + #a[0] + string.byte(a[n // 3], 2) * 3 + #a[n - 1] * 7) % 1000000
  end
  return check
end
print(work(1500, 10))
