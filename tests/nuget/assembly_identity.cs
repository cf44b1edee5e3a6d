// Prints what a consumer's framework sees of an assembly, one line each, read from its metadata
// alone (with Cecil, so no framework of its own needs to be at hand): the framework it was built
// for (its TargetFramework attribute) and every assembly it refers to, by name and version.
//   mono assembly_identity.exe ASSEMBLY
using System;
using Mono.Cecil;

static class AssemblyIdentity
{
    static int Main(string[] args)
    {
        ModuleDefinition module = ModuleDefinition.ReadModule(args[0]);
        foreach (CustomAttribute attribute in module.Assembly.CustomAttributes)
        {
            if (attribute.AttributeType.FullName == "System.Runtime.Versioning.TargetFrameworkAttribute")
                Console.WriteLine("framework " + attribute.ConstructorArguments[0].Value);
        }
        foreach (AssemblyNameReference reference in module.AssemblyReferences)
            Console.WriteLine("reference " + reference.Name + " " + reference.Version);
        return 0;
    }
}
